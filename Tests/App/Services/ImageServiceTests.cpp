/*
 * Tests picture handling under Qt. ImageService scales an image so its longer side fits a maximum,
 * then gives it back as single-line base64 PNG, either at once or off the main thread. ImagePicker
 * loads chosen files with size limits and hands each outcome to its delegate, including the cases
 * with no screen, a cancelled dialog or no camera.
 */
#include "EventLoop.h"
#include "PngFixtures.h"
#include "TestEnvironment.h"

#include "Services/ImagePicker.h"
#include "Services/ImageService.h"

#include "Foundation/Log.h"

#include <QDir>
#include <QFileDialog>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QFile>

#include <gtest/gtest.h>

namespace {
// Decoding stops at the first bad base64 character, so corrupt text gives a null image and the
// size checks fail.
QImage decodeBase64Png(const std::string& text) {
    QImage image;
    image.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors), "PNG");
    return image;
}
}  // namespace

TEST(ImageService, ScalesTheLongerSideToTheMaximum) {
    struct Case {
        QSize size;
        double maximum;
        QSize expected;
        bool printed;
    };
    // The longer side is scaled to the maximum and the aspect ratio kept: 3000x10 at 1024 becomes
    // 1024x3. Images already within the maximum stay as they are and no size line is logged. A
    // zero or negative maximum behaves like 1024, giving 2048x1024 to 1024x512.
    for (const auto& c : std::vector<Case>{{{300, 200}, 512, {300, 200}, false},
                                           {{2000, 1000}, 1000, {1000, 500}, true},
                                           {{1000, 2000}, 1000, {500, 1000}, true},
                                           {{1500, 1500}, 600, {600, 600}, true},
                                           {{800, 800}, 800, {800, 800}, false},
                                           {{3000, 10}, 1024, {1024, 3}, true},
                                           {{2048, 1024}, 0, {1024, 512}, true},
                                           {{2048, 1024}, -5, {1024, 512}, true}}) {
        SCOPED_TRACE(std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()) + " max " + std::to_string(c.maximum));
        std::vector<std::string> lines;
        auto previous = oxulog::setSink([&](std::string_view l) { lines.emplace_back(l); });
        QImage image(c.size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        auto text = ImageService().resizeToBase64(image, c.maximum);
        oxulog::setSink(previous);
        ASSERT_TRUE(text.has_value());
        // The base64 text has no line breaks.
        EXPECT_EQ(text->find('\n'), std::string::npos);
        const QImage back = decodeBase64Png(*text);
        EXPECT_EQ(back.size(), c.expected);
        bool sawSize = false;
        for (const auto& l : lines) sawSize |= l.rfind("===> image new size: ", 0) == 0;
        EXPECT_EQ(sawSize, c.printed);
    }
    // A null image gives no text at all.
    EXPECT_EQ(ImageService().resizeToBase64(QImage(), 100), std::nullopt);
}

TEST(ImageService, EncodesOffTheMainThread) {
    QImage image(400, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    std::optional<std::string> text;
    bool done = false;
    // The result arrives through the callback later, so the test pumps events until done is set;
    // 400x200 at 100 comes back 100x50.
    ImageService().resizeToBase64Async(image, 100, nullptr, [&](std::optional<std::string> t) {
        text = std::move(t);
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(decodeBase64Png(*text).size(), QSize(100, 50));
}

TEST(ImagePicker, ChosenFilesAreDecodedWithinLimits) {
    const QDir home(TestEnvironment::home());
    const QString good = home.filePath("good.png");
    QImage(40, 30, QImage::Format_RGB32).save(good);
    const QString garbage = home.filePath("garbage.png");
    {
        QFile f(garbage);
        f.open(QIODevice::WriteOnly);
        f.write("not a picture at all");
    }
    // A tiny file that claims to be 60000 x 60000 pixels.
    const QByteArray huge = QByteArray::fromStdString(pngClaimingSize(60000, 60000));
    const QString hugePath = home.filePath("huge.png");
    {
        QFile f(hugePath);
        f.open(QIODevice::WriteOnly);
        f.write(huge);
    }
    struct Case {
        QString path;
        bool ok;
        std::string message;
    };
    for (const auto& c : std::vector<Case>{{good, true, ""},
                                           {garbage, false, "The picture could not be opened."},
                                           {home.filePath("missing.png"), false, "The picture could not be opened."},
                                           {hugePath, false, ImagePicker::tooLargeMessage}}) {
        SCOPED_TRACE(c.path.toStdString());
        auto r = ImagePicker::loadImageFile(c.path);
        ASSERT_EQ(r.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(r.value().size(), QSize(40, 30));
        } else {
            EXPECT_EQ(r.error().message, c.message);
        }
    }
}

namespace {
// Keeps each picked image in order; an empty optional means nothing was chosen.
struct RecordingDelegate : ImagePickerDelegate {
    std::vector<std::optional<QImage>> results;
    void didSelect(std::optional<QImage> image) override { results.push_back(std::move(image)); }
};
}  // namespace

TEST(ImagePicker, WithoutAScreenOrACameraNothingHangs) {
    RecordingDelegate delegate;
    {
        // Without a parent widget present shows no dialog and never calls the delegate.
        ImagePicker orphan(nullptr, &delegate);
        orphan.present(ImagePicker::SourceType::photoLibrary);
        EXPECT_TRUE(delegate.results.empty());  // no presenting screen: nothing is shown
    }
}

TEST(ImagePicker, TheLibraryHandsOverTheChosenPhotoOrNone) {
    QWidget screen;
    RecordingDelegate delegate;
    ImagePicker picker(&screen, &delegate);
    const QString path = QDir(TestEnvironment::home()).filePath("pick.png");
    QImage(64, 48, QImage::Format_RGB32).save(path);

    picker.present(ImagePicker::SourceType::photoLibrary);
    auto* dialog = screen.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(path);
    // Accepting with the file selected reports one picked image of the file's size.
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_EQ(delegate.results.size(), 1u);
    ASSERT_TRUE(delegate.results[0].has_value());
    EXPECT_EQ(delegate.results[0]->size(), QSize(64, 48));

    delegate.results.clear();
    picker.present(ImagePicker::SourceType::photoLibrary);
    // Each present adds a dialog under the screen, so the newest is the last child found.
    dialog = screen.findChildren<QFileDialog*>().back();
    dialog->reject();
    ASSERT_EQ(delegate.results.size(), 1u);
    EXPECT_FALSE(delegate.results[0].has_value());
}

TEST(ImagePicker, WithoutACameraTheUserIsTold) {
    // The test depends on there being no camera, so it skips on machines that have one.
    if (!QMediaDevices::videoInputs().isEmpty()) GTEST_SKIP() << "this machine has a camera";
    QWidget screen;
    RecordingDelegate delegate;
    ImagePicker picker(&screen, &delegate);
    picker.present(ImagePicker::SourceType::camera);
    // With no camera the user is shown a message and the delegate gets an empty result, so its
    // caller does not wait for ever.
    EXPECT_EQ(picker.lastMessage, QString::fromLatin1("No camera available"));
    ASSERT_EQ(delegate.results.size(), 1u);
    EXPECT_FALSE(delegate.results[0].has_value());
}
