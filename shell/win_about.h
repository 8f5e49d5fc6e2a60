// winAbout: the About box with the program's icon, name, version and copyright notice.
#pragma once

#include <QWidget>

#include "framework/window.h"

class Graphics;
class Picture;
class QLabel;

class winAbout : public Window {
public:
    // The single instance, created (and shown) when there is none. Closing it destroys it.
    static winAbout* Instance();
    // The instance if it exists, else nullptr.
    static winAbout* Existing();
    // Shows the window and brings it to the front.
    void Show();
    // Makes the box transient for the shown main window, so that the window manager keeps it
    // above that window; shown again when it was shown.
    void StayAboveMainWindow();

    QWidget* cvsIcon() const { return cvsIcon_; }
    QLabel* lblApp() const { return lblApp_; }
    QLabel* lblVersion() const { return lblVersion_; }
    QLabel* lblCopyright() const { return lblCopyright_; }

    // Paints the icon: the picture "about" shown through "aboutmask", both cut to 64 by 64 pixels.
    // NilObjectException when either picture is missing from the bundle.
    void cvsIcon_Paint(Graphics& g);
    // Sets the version label.
    void Event_Open();

    // The icon built from any picture and mask: a new 64 by 64 picture with picture drawn at
    // (0, 0) and mask drawn into its mask at (0, 0), each at its own size.
    static Picture ComposeIcon(const Picture& picture, const Picture& mask);

private:
    winAbout();

    QWidget* cvsIcon_ = nullptr;
    QLabel* lblApp_ = nullptr;
    QLabel* lblVersion_ = nullptr;
    QLabel* lblCopyright_ = nullptr;
};
