/*
 * Tests the popover for picking an image source and the full-screen image viewer. OpenerScreen is
 * both the presenting screen and the popover delegate, and counts camera and library calls. Window
 * builds one with a 30×30 anchor near the bottom, where the plus button would be. The popover
 * tests check its size, that it sits above the anchor, its row geometry, and that a row tap both
 * tells the delegate and closes the popover. The viewer tests check which image data it decodes,
 * its content mode, its layout, closing, and saving one file to the pictures folder.
 */
#include "ChatTestSupport.h"
#include "EventLoop.h"
#include "TestEnvironment.h"
#include "VirtualTime.h"
#include "Views/Components/ViewHelpers.h"
#include "Views/ImageTap/ImageTapViewController.h"
#include "Views/Popup/InputImagePopup.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/Screen.h"
#include "Widgets/Toast.h"

#include <QDir>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A screen that opens the popover and counts what it hears.
class OpenerScreen : public ui::ViewController, public InputImagePopupDelegate {
public:
    int camera = 0;
    int library = 0;
    void openCamera() override { ++camera; }
    void openPhotoLibrary() override { ++library; }
};

struct Window {
    ui::Window window;
    OpenerScreen* screen = new OpenerScreen;
    ui::View* anchor = new ui::View(screen);
    // Member initialisers run first, so the screen and its anchor exist before setRootView and
    // show are called.
    Window() {
        window.setRootView(screen);
        window.show();
        anchor->setGeometry(40, 780, 30, 30);
    }
};

}  // namespace

TEST(InputImagePopup, EachRowClosesThePopoverAndTellsTheOpener) {
    struct Case { bool camera; int cameras, libraries; };
    for (auto c : {Case{true, 1, 0}, Case{false, 0, 1}}) {
        SCOPED_TRACE(c.camera);
        Window w;
        // QPointer becomes null once the popover is deleted, which is how closing is detected
        // later.
        QPointer<InputImagePopup> popup = InputImagePopup::presentFrom(w.screen, w.anchor, w.screen);
        ASSERT_TRUE(popup);
        // 270×101 is two 50-high rows and a 1-pixel divider, matching the row geometry checked
        // below.
        EXPECT_EQ(popup->size(), QSize(270, 101));
        // above the plus button, arrow down
        EXPECT_LT(popup->mapTo(&w.window, QPoint(0, popup->height())).y(), w.anchor->mapTo(&w.window, QPoint()).y() + 1);
        ui::layoutIfNeeded(popup);
        EXPECT_EQ(popup->cameraButton->geometry(), QRect(0, 0, 270, 50));
        EXPECT_EQ(popup->middleLine->geometry(), QRect(0, 50, 270, 1));
        EXPECT_EQ(popup->photoLibraryButton->geometry(), QRect(0, 51, 270, 50));

        QTest::mouseClick(c.camera ? popup->cameraButton.get() : popup->photoLibraryButton.get(), Qt::LeftButton);
        // waitUntil is used because the delegate may be told after the click has returned.
        ASSERT_TRUE(waitUntil([&] { return w.screen->camera + w.screen->library > 0; }));
        EXPECT_EQ(w.screen->camera, c.cameras);
        EXPECT_EQ(w.screen->library, c.libraries);
        EXPECT_TRUE(waitUntil([&] { return !popup; }));
    }
}

// The opener is deleted before the tap, and the popover must still close when its delegate no
// longer exists.
TEST(InputImagePopup, AGoneOpenerIsNotCalled) {
    Window w;
    auto* opener = new OpenerScreen;
    QPointer<InputImagePopup> popup = InputImagePopup::presentFrom(w.screen, w.anchor, opener);
    delete opener;
    QTest::mouseClick(popup->cameraButton, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !popup; }));
}

TEST(ImageTapViewController, ShowsBase64PhotosAndWebPictures) {
    HeldImageLoader loader;
    const QString goodPhoto = pngBase64(30, 20, Qt::magenta);
    QString wrapped = goodPhoto;
    wrapped.insert(10, QLatin1Char('\n'));
    struct Case {
        const char* name;
        QString data;
        bool shown;
        ui::ContentMode mode;
    };
    // A valid base64 PNG is shown with aspectFit, and a web picture is shown with aspectFill once
    // answered. Base64 with a line break, text that is not base64, base64 of text that is not an
    // image, and empty data show nothing and keep scaleToFill.
    const Case cases[] = {
        {"photo sent by the user", goodPhoto, true, ui::ContentMode::aspectFit},
        {"generated picture", "https://img.test/gen.png", true, ui::ContentMode::aspectFill},
        {"base64 with a line break", wrapped, false, ui::ContentMode::scaleToFill},
        {"not base64 at all", "hello, world", false, ui::ContentMode::scaleToFill},
        {"base64 of no image", QString::fromLatin1(QByteArray("plain words").toBase64()), false,
         ui::ContentMode::scaleToFill},
        {"nothing", "", false, ui::ContentMode::scaleToFill},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageTapViewController viewer;
        viewer.imageData = c.data;
        // viewWillAppear is where the viewer reads imageData. For the non-address cases, no
        // request matches the answer.
        viewer.viewWillAppear(false);
        loader.answer("https://img.test/gen.png", gradientPicture(16, Qt::blue, Qt::white));
        EXPECT_EQ(viewer.tapImageView->hasImage(), c.shown);
        EXPECT_EQ(viewer.tapImageView->contentMode(), c.mode);
        // Every case carries the same hero id, whether or not an image was shown.
        EXPECT_EQ(ui::heroId(viewer.tapImageView), "imageMess");
    }
}

TEST(ImageTapViewController, LayoutAndCloseButton) {
    Window w;
    QPointer<ImageTapViewController> viewer = new ImageTapViewController;
    viewer->imageData = pngBase64(30, 20, Qt::magenta);
    w.screen->present(viewer, false);
    ui::layoutIfNeeded(viewer);
    // The close button is a 30 square, 16 from the right and 13 from the top. The square image
    // starts 80 lower, at 123. The buttons start another 80 below the image, at 596. Share is
    // 44.2% of 393, about 174 wide, and save ends 16 from the right.
    EXPECT_EQ(viewer->closeButton->geometry(), QRect(393 - 16 - 30, 13, 30, 30));
    EXPECT_EQ(viewer->tapImageView->geometry(), QRect(0, 13 + 30 + 80, 393, 393));
    const int shareTop = 13 + 30 + 80 + 393 + 80;
    EXPECT_EQ(viewer->shareButton->geometry().top(), shareTop);
    EXPECT_EQ(viewer->shareButton->height(), 50);
    EXPECT_NEAR(viewer->shareButton->width(), 393 * 0.442, 1);
    EXPECT_EQ(viewer->saveButton->geometry().right() + 1, 393 - 16);
    EXPECT_EQ(viewer->saveButton->geometry().top(), shareTop);
    EXPECT_TRUE(viewer->tapImageView->hasImage());
    QTest::mouseClick(viewer->closeButton, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !viewer; }));
}

TEST(ImageTapViewController, SaveWritesOnePictureUnderOurOwnName) {
    ImageTapViewController viewer;
    viewer.resize(393, 852);
    // nothing shown: nothing saved
    viewer.savePicture();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QDir(picturesFolder()).entryList(QDir::Files).isEmpty());

    viewer.imageData = pngBase64(30, 20, Qt::magenta);
    viewer.viewWillAppear(false);
    viewer.savePicture();
    // The toast comes once the file is written.
    ASSERT_TRUE(waitUntil([&] {
        for (auto* label : viewer.findChildren<ui::Label*>())
            if (label->text() == "Your image has been saved to your photos.") return true;
        return false;
    }));
    const QStringList files = QDir(picturesFolder()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // Exactly one file, with the OXU- prefix and a .png suffix, holding the 30×20 photo at its own
    // size.
    EXPECT_TRUE(files[0].startsWith("OXU-") && files[0].endsWith(".png")) << files[0].toStdString();
    EXPECT_EQ(QImage(QDir(picturesFolder()).filePath(files[0])).size(), QSize(30, 20));
}
