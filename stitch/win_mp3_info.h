// winMP3Info: the sheet "MP3 Information" in which the user settles the joined file's tag. The
// stitch engine fills its fields with the sources' values, shows it over the main window and
// reads what the fields hold once OK has hidden it. There is no way out but OK.
#pragma once

#include <functional>
#include <vector>

#include <QDialog>
#include <QLabel>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

class winMP3Info : public QDialog {
public:
    // One of the eight field captions; its accelerator (the letter after "&") moves the focus
    // to the field that belongs to its index.
    class lbl : public QLabel {
    public:
        lbl(int index, const QString& caption, winMP3Info* window);
        int Index() const { return index_; }

    protected:
        bool event(QEvent* e) override;

    private:
        int index_;
        winMP3Info* window_;
    };

    // A new sheet, hidden, over parent (the main window).
    explicit winMP3Info(QWidget* parent = nullptr);

    lbl* label(int index) const;
    QComboBox* cboName() const { return cboName_; }
    QComboBox* cboArtist() const { return cboArtist_; }
    QComboBox* cboYear() const { return cboYear_; }
    QComboBox* cboAlbum() const { return cboAlbum_; }
    QComboBox* cboTrackNumber() const { return cboTrackNumber_; }
    QLabel* StaticText6() const { return staticText6_; }
    QComboBox* cboTrackCount() const { return cboTrackCount_; }
    QComboBox* cboGenre() const { return cboGenre_; }
    QComboBox* cboDiscNumber() const { return cboDiscNumber_; }
    QLabel* StaticText8() const { return staticText8_; }
    QComboBox* cboDiscCount() const { return cboDiscCount_; }
    QComboBox* popComments() const { return popComments_; }
    QPlainTextEdit* txtComments() const { return txtComments_; }
    QPushButton* btnOK() const { return btnOK_; }

    // Shows the sheet over the main window and returns once OK has hidden it.
    void ShowModalWithin();

    // The handlers: focus to a label's field; the chosen comment into the comment text at its
    // selection; OK hides the sheet.
    void lbl_AcceleratorKey(lbl& label);
    void popComments_Change(int row);
    void btnOK_Action();

    // Test seam: runs first in each handler, inside its catch, with the handler's name.
    static std::function<void(const char* handler)> BeforeHandler;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();

    std::vector<lbl*> labels_;
    QComboBox* cboName_ = nullptr;
    QComboBox* cboArtist_ = nullptr;
    QComboBox* cboYear_ = nullptr;
    QComboBox* cboAlbum_ = nullptr;
    QComboBox* cboTrackNumber_ = nullptr;
    QLabel* staticText6_ = nullptr;
    QComboBox* cboTrackCount_ = nullptr;
    QComboBox* cboGenre_ = nullptr;
    QComboBox* cboDiscNumber_ = nullptr;
    QLabel* staticText8_ = nullptr;
    QComboBox* cboDiscCount_ = nullptr;
    QComboBox* popComments_ = nullptr;
    QPlainTextEdit* txtComments_ = nullptr;
    QPushButton* btnOK_ = nullptr;
};
