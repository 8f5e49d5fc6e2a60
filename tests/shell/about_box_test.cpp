// The About box: its labels, single instance, its place above the main window and the icon cut to
// 64 by 64 pixels.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QWindow>

#include "framework/application.h"
#include "framework/graphics.h"
#include "framework/picture.h"
#include "shell/about_texts.h"
#include "shell/win_about.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class AboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override { Application::SetQuitHandler([](int) {}); }
    void TearDown() override {
        if (winAbout::Existing() != nullptr) winAbout::Existing()->close();
        Settle();
        Application::SetQuitHandler({});
    }
};

TEST_F(AboutBoxTest, LabelsAndVersion) {
    winAbout* about = winAbout::Instance();
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), "About Korvane");
    EXPECT_EQ(about->size(), QSize(285, 190));
    EXPECT_EQ(about->lblApp()->text(), "Korvane");
    EXPECT_EQ(about->lblVersion()->text().toStdString(),
              AboutVersionText(Application::MajorVersion(), Application::MinorVersion(), Application::BugVersion(),
                               Application::NonReleaseVersion()));
    EXPECT_TRUE(about->lblVersion()->text().startsWith("Version "));
    EXPECT_EQ(about->lblCopyright()->text().count('\n'), 2);
    EXPECT_EQ(about->cvsIcon()->size(), QSize(64, 64));
    EXPECT_EQ(about->cvsIcon()->mapTo(about, QPoint(0, 0)), QPoint(110, 14));
}

TEST_F(AboutBoxTest, OneInstanceUntilClosed) {
    winAbout* first = winAbout::Instance();
    first->lblVersion()->setText("changed");
    first->Show();
    EXPECT_EQ(winAbout::Instance(), first);
    EXPECT_EQ(first->lblVersion()->text(), "changed");  // the Open event ran once only
    first->close();
    Settle();
    EXPECT_EQ(winAbout::Existing(), nullptr);
    EXPECT_NE(winAbout::Instance()->lblVersion()->text(), "changed");
}

TEST_F(AboutBoxTest, StaysAboveTheMainWindow) {
    winAbout* about = winAbout::Instance();
    EXPECT_EQ(about->parentWidget(), nullptr);
    const QPoint position = about->pos();
    Window main;
    Window::SetMainWindow(&main);
    // Not yet shown: nothing to stay above.
    about->StayAboveMainWindow();
    EXPECT_EQ(about->parentWidget(), nullptr);
    main.show();
    about->StayAboveMainWindow();
    EXPECT_EQ(about->parentWidget(), &main);
    EXPECT_TRUE(about->isWindow());
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->pos(), position);
    ASSERT_NE(about->windowHandle(), nullptr);
    EXPECT_EQ(about->windowHandle()->transientParent(), main.windowHandle());
    about->close();
    Settle();

    // Opened over the shown main window: transient from the start.
    about = winAbout::Instance();
    EXPECT_EQ(about->parentWidget(), &main);
    EXPECT_EQ(about->windowHandle()->transientParent(), main.windowHandle());
    about->close();
    Settle();
    Window::SetMainWindow(nullptr);
}

// A picture larger than the icon is cut to its top-left 64 by 64 pixels; black in the mask is
// transparent.
TEST(AboutIcon, LargerPictureIsCutAndMasked) {
    Picture picture(100, 80);
    picture.Image().fill(Qt::blue);
    QPainter(&picture.Image()).fillRect(0, 0, 64, 64, Qt::red);
    QImage maskImage(100, 80, QImage::Format_RGB32);
    maskImage.fill(Qt::white);
    QPainter(&maskImage).fillRect(0, 0, 8, 80, Qt::black);
    const Picture mask(maskImage);

    const Picture icon = winAbout::ComposeIcon(picture, mask);
    EXPECT_EQ(icon.Width(), 64);
    EXPECT_EQ(icon.Height(), 64);

    QImage canvas(100, 100, QImage::Format_ARGB32);
    canvas.fill(Qt::green);
    {
        QPainter painter(&canvas);
        Graphics g(painter, canvas.rect());
        g.DrawPicture(icon, 0, 0);
    }
    EXPECT_EQ(canvas.pixelColor(4, 4), QColor(Qt::green));    // masked out
    EXPECT_EQ(canvas.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(63, 63), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(70, 10), QColor(Qt::green));  // cut off, not blue
    EXPECT_EQ(canvas.pixelColor(10, 70), QColor(Qt::green));
}

// The icon pictures the bundle carries: white in the mask shows the picture, black hides it.
// (Read directly: the bundle accessors keep what they read for the whole process.)
TEST(AboutIcon, BundlePicturesMatchTheMaskConvention) {
    const auto picture = Picture::Open(fs::path(KORVANE_SOURCE_DIR) / "resources" / "about.jpg");
    const auto mask = Picture::Open(fs::path(KORVANE_SOURCE_DIR) / "resources" / "aboutmask.jpg");
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(mask, nullptr);
    const QImage icon = winAbout::ComposeIcon(*picture, *mask).Composited();
    EXPECT_EQ(icon.size(), QSize(64, 64));
    EXPECT_LT(qAlpha(icon.pixel(0, 0)), 16);    // outside the round icon
    EXPECT_GT(qAlpha(icon.pixel(32, 8)), 240);  // inside it
}

}  // namespace
