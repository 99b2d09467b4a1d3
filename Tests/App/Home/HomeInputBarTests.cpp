/*
 * Tests the home tab's input bar through HomeFixture. It covers the send button's states under
 * dictation, typing and Return, and storing and opening a new conversation with the typed text and
 * photo. It also covers the cases that store nothing, a failed write and picking photos from the
 * library. Each test opens the tab, drives it with clicks, keys or scripted recognizer events, and
 * calls settle or advance so virtual time and the event loop catch up before it checks. The
 * PhotoFilter tests check ImagePicker's name filters and loader directly, with no window.
 */
#include "ChatScreenProbe.h"
#include "HomeFixture.h"
#include "KeyboardInput.h"

#include "Services/ImagePicker.h"
#include "Views/Popup/InputImagePopup.h"
#include "Views/Components/ChatHeader.h"
#include "Widgets/Label.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QImageWriter>
#include <QLineEdit>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The home tab's button state as an int. As the tests use it, 1 is the microphone, 2 is dictating
// and 3 is ready to send.
int state() { return int(TabHomeViewController::currentSendButtonState()); }

// A 64×48 solid picture; the photo tests compare sizes to tell which file reached the bar.
QImage photo() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    return image;
}

// Only visible labels count, so a message that has been hidden reads as not shown.
bool showsText(QWidget* root, const QString& text) {
    for (auto* label : root->findChildren<ui::Label*>())
        if (label->isVisible() && label->text() == text) return true;
    return false;
}

}  // namespace

TEST_F(HomeFixture, SendButtonFollowsDictationAndTypingOnThisTabAlone) {
    // The conversation screen's state is set to the microphone here, so the last check shows that
    // nothing done on this tab changed it.
    ChatScreenProbe::sendButtonState() = SendButtonState::microphone;
    open();
    auto* text = barView()->inputTextView.get();
    ASSERT_EQ(state(), 1);

    tapSend();  // microphone: dictation starts
    EXPECT_EQ(state(), 2);
    EXPECT_FALSE(bar().shouldChangeText(QStringLiteral("a"))) << "no typing while dictating";
    recognizer->emit(SpeechRecognitionEvent::partial("what is a prime"));
    settle();
    // Dictated text is added after a space, so the empty field becomes " what is a prime".
    EXPECT_EQ(text->text(), QStringLiteral(" what is a prime"));
    EXPECT_EQ(bar().chatMode, ChatInputMode::typing);
    screenshot(QStringLiteral("home-bar-recording"));
    tapSend();  // stop with text: the button offers to send
    EXPECT_EQ(state(), 3);

    // Emptying the field goes back to the microphone, even though dictation had left it ready to
    // send.
    text->setText(QString());
    settle();
    EXPECT_EQ(state(), 1) << "an emptied bar shows the microphone";
    // The first tap starts dictation and the second stops it before any partial result has come
    // in, so there is no text to send.
    tapSend();
    tapSend();  // start and stop with nothing said
    EXPECT_EQ(state(), 1);

    text->setText(QStringLiteral("typed"));
    settle();
    EXPECT_EQ(state(), 3);
    // Return sends before it reaches the veto; a line break that does is Shift+Return's.
    EXPECT_TRUE(bar().shouldChangeText(QStringLiteral("\n")));
    EXPECT_TRUE(bar().shouldChangeText(QStringLiteral("x")));
    EXPECT_EQ(ChatViewController::currentSendButtonState(), SendButtonState::microphone) << "the conversation screen's state is its own";
}

// A recording can end without a tap. A final result with text leaves the button ready to send (3),
// and a failure with nothing said puts the microphone back (1).
TEST_F(HomeFixture, ARecordingThatEndsByItselfPutsTheButtonBack) {
    struct Case {
        const char* name;
        std::string partial;
        SpeechRecognitionEvent end;
        int expected;
    };
    const Case cases[] = {
        {"final result with text", "hello there", SpeechRecognitionEvent::final("hello there"), 3},
        {"error, nothing said", "", SpeechRecognitionEvent::failure(Error{"Speech", 3, "lost"}), 1},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty field, so the previous case's text cannot leave the
        // button in state 3, where a tap would send rather than record.
        barView()->inputTextView->setText(QString());
        settle();
        tapSend();
        ASSERT_EQ(state(), 2);
        if (!c.partial.empty()) recognizer->emit(SpeechRecognitionEvent::partial(c.partial));
        recognizer->emit(c.end);
        settle();
        EXPECT_EQ(state(), c.expected);
    }
}

TEST_F(HomeFixture, WithoutAMicrophoneTheReasonShowsOnScreenAndTheMicrophoneStays) {
    // The test microphone is built unavailable, so the tap leaves the button at the microphone and
    // shows a message instead.
    open(false);
    tapSend();
    EXPECT_EQ(state(), 1);
    EXPECT_FALSE(bar().lastMessage.isEmpty());
    EXPECT_TRUE(showsText(screen, bar().lastMessage)) << bar().lastMessage.toStdString();
    screenshot(QStringLiteral("home-no-microphone"));
    // Advancing past the message's duration lets it hide by itself.
    advance(InputBarController::messageDuration + 0.5);
    // Flushes deferred deletions so a message view scheduled for deletion is gone before the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(showsText(screen, bar().lastMessage)) << "the message goes away by itself";
}

TEST_F(HomeFixture, SendingStoresANewConversationAndOpensItWithTheMessage) {
    open();
    // Picks the non-text output mode; the last check shows that this choice survives the send.
    bar().setOutputMode(false);
    bar().applyPickedImage(photo());
    barView()->inputTextView->setText(QStringLiteral("Draw a lighthouse"));
    settle();
    screenshot(QStringLiteral("home-bar-typed-with-photo"));
    tapSend();

    // A conversation started from the bar is stored as "New Conversation" with version "v1" and no
    // tutor or task.
    ASSERT_EQ(storedChats().size(), 1u);
    const ChatPtr stored = storedChats().front();
    EXPECT_EQ(stored->title, "New Conversation");
    EXPECT_EQ(stored->modelID, "v1");
    EXPECT_EQ(stored->tutorID, "");
    EXPECT_FALSE(stored->taskID.has_value());
    ChatViewController* chat = pushedChat();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->conversationId(), stored->id);
    EXPECT_EQ(ChatScreenProbe(chat).firstMessage(), "Draw a lighthouse");
    EXPECT_FALSE(ChatScreenProbe(chat).isTextMode());
    EXPECT_TRUE(ChatScreenProbe(chat).imageMess().has_value());
    // A conversation started here keeps the tab bar; a reopened recent one hides it, as
    // ARecentConversationReopensWithoutTheTabBar checks.
    EXPECT_FALSE(chat->hidesBottomBarWhenPushed);

    EXPECT_TRUE(barView()->inputTextView->text().isEmpty());
    EXPECT_FALSE(bar().imageMess.has_value());
    EXPECT_EQ(state(), 1);
    EXPECT_FALSE(bar().isTextMode) << "the output choice stays for the next message";
}

TEST_F(HomeFixture, ReturnSendsAsTheSendButtonDoesAndTheKeysFollowIntoTheConversation) {
    open();
    auto* text = barView()->inputTextView.get();
    QTest::mouseClick(barView()->openKeyboardButton, Qt::LeftButton);
    settle();
    ASSERT_EQ(window->focusWidget(), text) << "a click on the bar opens it for typing";

    // Return on an empty bar neither sends nor starts dictation, and the field keeps focus.
    keyboard::press(window, Qt::Key_Return);
    settle();
    EXPECT_EQ(pushedChat(), nullptr) << "Return on an empty bar does nothing";
    EXPECT_EQ(state(), 1) << "nor does it start dictation";
    EXPECT_EQ(window->focusWidget(), text);

    keyboard::type(window, QStringLiteral("Plan a trip"));
    // Shift+Return inserts a line break, so the message sent next has two lines.
    keyboard::press(window, Qt::Key_Return, Qt::ShiftModifier);
    keyboard::type(window, QStringLiteral("to Porto"));
    EXPECT_EQ(text->text(), QStringLiteral("Plan a trip\nto Porto"));
    keyboard::press(window, Qt::Key_Return);
    ChatViewController* chat = pushedChat();
    ASSERT_NE(chat, nullptr);
    ASSERT_EQ(storedChats().size(), 1u);
    EXPECT_EQ(ChatScreenProbe(chat).firstMessage(), "Plan a trip\nto Porto");
    EXPECT_TRUE(text->text().isEmpty());
    // Typed at once, before the conversation has sent its first message: nothing is lost.
    auto* conversationText = chat->inputChatView->inputTextView.get();
    EXPECT_EQ(window->focusWidget(), conversationText) << "the keys move to the conversation's bar";
    keyboard::type(window, QStringLiteral("And"));
    // Steps virtual time in 0.05 s until the first message is stored. Keys typed meanwhile must
    // stay in the conversation's field, so the text is checked in the same condition.
    ASSERT_TRUE(waitUntil([&] {
        advance(0.05);
        return storedChats().front()->messageList.size() >= 1 && conversationText->text() == QStringLiteral("And");
    })) << conversationText->text().toStdString();
    EXPECT_EQ(storedChats().front()->messageList.at(0)->content, "Plan a trip\nto Porto");
    keyboard::type(window, QStringLiteral(" back"));
    EXPECT_EQ(conversationText->text(), QStringLiteral("And back"));
    EXPECT_TRUE(text->text().isEmpty()) << "nothing went to the covered tab's bar";
}

TEST_F(HomeFixture, BackFromTheConversationGivesTheTabsBarItsKeysAgain) {
    open();
    auto* text = barView()->inputTextView.get();
    QTest::mouseClick(barView()->openKeyboardButton, Qt::LeftButton);
    settle();
    ASSERT_EQ(window->focusWidget(), text);
    keyboard::type(window, QStringLiteral("Hello"));
    keyboard::press(window, Qt::Key_Return);
    ChatViewController* chat = pushedChat();
    ASSERT_NE(chat, nullptr);
    advance(0.5);
    // Waits for the push transition to finish before tapping back.
    ASSERT_TRUE(waitUntil([&] { return !navigation->isTransitioning(); }));
    QTest::mouseClick(chat->headerView->backButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return navigation->topViewController() == screen && !navigation->isTransitioning();
    }));
    EXPECT_EQ(window->focusWidget(), text) << "the tab's bar has the focus it had when it was covered";
    keyboard::type(window, QStringLiteral("Again"));
    EXPECT_EQ(text->text(), QStringLiteral("Again"));
}

TEST_F(HomeFixture, ReturnDoesNothingWhileDictating) {
    open();
    tapSend();
    ASSERT_EQ(state(), 2);
    recognizer->emit(SpeechRecognitionEvent::partial("hello"));
    settle();
    barView()->inputTextView->setFocus();
    // Both Return and Shift+Return are ignored while dictating: no send, no state change and no
    // line break in the text.
    keyboard::press(window, Qt::Key_Return);
    keyboard::press(window, Qt::Key_Return, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(state(), 2);
    EXPECT_EQ(pushedChat(), nullptr);
    EXPECT_EQ(barView()->inputTextView->text(), QStringLiteral(" hello"));
    // Stops the recording before the test ends.
    tapSend();
}

// Both sends happen within the same second of virtual time, since each tapSend advances only 0.4 s
// plus settling. The two stored ids must still differ.
TEST_F(HomeFixture, TwoConversationsStartedInOneSecondGetTheirOwnIds) {
    open();
    for (const char* text : {"first", "second"}) {
        // Returns to the home tab before each send, because the previous send pushed a
        // conversation over it.
        navigation->popToRootViewController(false);
        settle();
        barView()->inputTextView->setText(QString::fromUtf8(text));
        settle();
        tapSend();
    }
    ASSERT_EQ(storedChats().size(), 2u);
    EXPECT_NE(storedChats()[0]->id, storedChats()[1]->id);
}

TEST_F(HomeFixture, NothingIsStoredWithoutAModelVersionOrText) {
    open();
    struct Case {
        const char* name;
        bool hasModel;
        QString text;
    };
    for (const Case& c : {Case{"no model version", false, QStringLiteral("Hello")}, Case{"empty text", true, QString()}}) {
        SCOPED_TRACE(c.name);
        if (c.hasModel) currentModelVersion = version();
        else currentModelVersion.reset();
        barView()->inputTextView->setText(c.text);
        settle();
        // Calls startNewChat directly, so neither case depends on the send button's state or
        // throttle.
        screen->startNewChat();
        settle();
        EXPECT_TRUE(storedChats().empty());
        EXPECT_EQ(pushedChat(), nullptr);
        EXPECT_EQ(barView()->inputTextView->text(), c.text) << "the text stays in the bar";
    }
}

// The test points OXU_HOME under a plain file, so the history folder cannot be created and the
// store write fails. The real value is restored right after the tap, so the rest of the test and
// TearDown use the working folder.
TEST_F(HomeFixture, AFailedWriteKeepsTheTextAndPhotoAndShowsTheError) {
    open();
    bar().applyPickedImage(photo());
    barView()->inputTextView->setText(QStringLiteral("Keep me"));
    settle();
    // The history folder cannot be made: a file stands where it should be.
    const QByteArray home = qgetenv("OXU_HOME");
    const QString blocked = QDir(QString::fromUtf8(home)).filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("OXU_HOME", (blocked + QStringLiteral("/home")).toUtf8());
    tapSend();
    qputenv("OXU_HOME", home);

    EXPECT_EQ(pushedChat(), nullptr);
    EXPECT_EQ(barView()->inputTextView->text(), QStringLiteral("Keep me"));
    EXPECT_TRUE(bar().imageMess.has_value());
    // The text and photo stay in the bar, so the button still offers to send.
    EXPECT_EQ(state(), 3);
    EXPECT_TRUE(screen->errorPopup->isVisible());
    screenshot(QStringLiteral("home-send-failed"));
}

TEST_F(HomeFixture, PhotoLibraryShowsEveryPictureTypeTogetherAndTakesAJpegAndAnUpperCaseWebPPhoto) {
    open();
    const QString folder = QDir(qEnvironmentVariable("OXU_HOME")).filePath(QStringLiteral("photos"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Choice {
        const char* name;
        const char* format;
        QSize size;
    };
    // The installed image plugins read WebP and TIFF photos, which people have.
    for (const char* format : {"webp", "tiff"}) EXPECT_TRUE(QImageReader::supportedImageFormats().contains(format)) << format;
    // The two files differ in size, so the size check tells which one landed. The upper-case
    // BEACH.WEBP checks that upper-case names are accepted.
    for (const Choice& choice : {Choice{"holiday.jpg", "JPEG", QSize(64, 48)}, Choice{"BEACH.WEBP", "WEBP", QSize(40, 30)}}) {
        SCOPED_TRACE(choice.name);
        const QString path = QDir(folder).filePath(QString::fromLatin1(choice.name));
        ASSERT_TRUE(photo().scaled(choice.size).save(path, choice.format));

        // The plus button's popover, then "Photo Library".
        advance(0.4);
        // Clicks at the button's centre. Each click is preceded by 0.4 s, so the bar's throttle
        // cannot drop it.
        QTest::mouseClick(barView()->plusButton, Qt::LeftButton, {}, barView()->plusButton->rect().center());
        advance(0.4);
        auto* popover = window->findChild<InputImagePopup*>();
        ASSERT_NE(popover, nullptr);
        QTest::mouseClick(popover->photoLibraryButton, Qt::LeftButton, {}, popover->photoLibraryButton->rect().center());
        advance(0.4);
        QFileDialog* dialog = nullptr;
        // Polls for up to 3000 ms until a QFileDialog child of the window is visible.
        ASSERT_TRUE(waitUntil([&] { return (dialog = window->findChild<QFileDialog*>()) != nullptr && dialog->isVisible(); }, 3000));

        const QStringList filters = dialog->nameFilters();
        ASSERT_EQ(filters.size(), 2);
        EXPECT_EQ(dialog->selectedNameFilter(), filters[0]) << "the dialog opens on every picture type";
        EXPECT_TRUE(filters[0].startsWith(QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.gif *.bmp"))) << filters[0].toStdString();
        EXPECT_TRUE(filters[0].contains(QStringLiteral(" *.JPG "))) << "upper-case names show too";
        EXPECT_EQ(filters[1], QStringLiteral("All files (*)"));

        // Chosen by name, the photo lands in the bar.
        auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nameField, nullptr);
        nameField->setFocus();
        // Typing the full path into the dialog's name field and pressing Return chooses the file
        // without browsing.
        QTest::keyClicks(nameField, path);
        QTest::keyClick(nameField, Qt::Key_Return);
        // The size check proves the picked file is this case's photo and not the one left from the
        // previous case.
        ASSERT_TRUE(waitUntil([&] { return bar().imageMess.has_value() && bar().imageMess->size() == choice.size; }, 3000));
        advance(0.4);
    }
}

TEST(PhotoFilter, EveryTypeTheFilterListsOpensAndNoOtherIsListed) {
    // What the filter lists is exactly what the image readers report now, each in both cases.
    const QStringList filters = ImagePicker::photoNameFilters();
    ASSERT_EQ(filters.size(), 2);
    ASSERT_TRUE(filters[0].startsWith(QStringLiteral("Images (")) && filters[0].endsWith(QLatin1Char(')')));
    // "Images (" is 8 characters, so mid(8, size − 9) drops it and the closing ")", leaving the
    // space-separated patterns.
    const QStringList patterns = filters[0].mid(8, filters[0].size() - 9).split(QLatin1Char(' '));
    QSet<QString> expected;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        // Each readable format gives a lower-case and an upper-case pattern; "jpeg" gives *.jpeg
        // and *.JPEG.
        expected << QStringLiteral("*.") + QString::fromLatin1(format).toLower();
        expected << QStringLiteral("*.") + QString::fromLatin1(format).toUpper();
    }
    // Comparing sets ignores order; the size check that follows catches a pattern listed twice.
    EXPECT_EQ(QSet<QString>(patterns.begin(), patterns.end()), expected);
    EXPECT_EQ(patterns.size(), expected.size()) << "each type once";

    // One small file of each type Qt can write (and of two it only reads, written out here),
    // named as the filter lists it, opens as the picker opens a chosen photo.
    QTemporaryDir folder;
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    QImage picture(16, 16, QImage::Format_RGB32);  // square: some types (icns) hold only square sizes
    picture.fill(QColor(200, 80, 40));
    struct Written {
        QByteArray bytes;
        QSize size;
    };
    // Formats that can be read but not written are given as fixed file contents, with the size
    // each decodes to: the GIF is 1×1 and the SVG is 16×16.
    const QMap<QByteArray, Written> readOnly{
        {"gif", {QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
                            "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                            43),
                 QSize(1, 1)}},
        {"svg", {"<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect width='16' height='16' fill='red'/></svg>",
                 QSize(16, 16)}},
    };
    QStringList made;
    for (const QString& pattern : patterns) {
        const QString suffix = pattern.mid(2);
        const QByteArray format = suffix.toLower().toLatin1();
        // Patterns whose format can be neither written nor supplied here are skipped, not failed.
        if (!writable.contains(format) && !readOnly.contains(format)) continue;
        SCOPED_TRACE(pattern.toStdString());
        // The file keeps the pattern's own case, so files with upper-case suffixes are opened too.
        const QString path = folder.filePath(QStringLiteral("photo.") + suffix);
        QSize size = picture.size();
        if (writable.contains(format)) {
            QImageWriter writer(path, format);
            ASSERT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(readOnly.value(format).bytes);
            size = readOnly.value(format).size;
        }
        const Result<QImage> opened = ImagePicker::loadImageFile(path);
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        EXPECT_EQ(opened.value().size(), size);
        made << pattern;
    }
    // The common types must have been among those made, several of them in both cases.
    for (const char* usual : {"*.jpg", "*.JPG", "*.png", "*.gif", "*.GIF", "*.webp", "*.WEBP", "*.tiff"})
        EXPECT_TRUE(made.contains(QLatin1String(usual))) << usual << " was among them";
}

// The expected filters show the rules photoNameFilters keeps. Known types come first in the order
// png, jpg, jpeg, webp, gif, bmp, and other types follow. Names are lower-cased, so "BMP" gives
// *.bmp. A repeated "png" appears once. Types not passed in are left out. All the lower-case
// patterns come before the upper-case ones.
TEST(PhotoFilter, ATypeNoReaderKnowsIsNeverOffered) {
    struct Case {
        const char* name;
        QList<QByteArray> readable;
        const char* filter;
    };
    const Case cases[] = {
        {"Qt's own readers only", {"bmp", "gif", "jpeg", "jpg", "png", "ppm"},
         "Images (*.png *.jpg *.jpeg *.gif *.bmp *.ppm *.PNG *.JPG *.JPEG *.GIF *.BMP *.PPM)"},
        {"with the image plugins", {"BMP", "jpg", "png", "tif", "tiff", "webp", "png"},
         "Images (*.png *.jpg *.webp *.bmp *.tif *.tiff *.PNG *.JPG *.WEBP *.BMP *.TIF *.TIFF)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImagePicker::photoNameFilters(c.readable), (QStringList{QString::fromLatin1(c.filter), QStringLiteral("All files (*)")}));
    }
}
