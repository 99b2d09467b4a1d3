// A signal while a dialog, or the dialog's own question or menu, waits for an answer: each waits in
// an event loop of its own under the signal's arrival. They are turned down from the innermost out,
// as Escape would, and the run ends from the app's own loop: what was held while the history was
// locked is stored, nothing is deleted under a loop that still runs, and nothing the dialog would
// have done (a file replaced, a photo attached) happens after the signal.

#include "EndOfRunFixture.h"

#include "Views/Components/AboutItemView.h"
#include "Views/Components/ChatHeader.h"
#include "Views/Components/InputChatView.h"
#include "Views/Popup/InputImagePopup.h"
#include "Views/TabSetting/TabSettingViewController.h"
#include "Widgets/NestedLoops.h"
#include "Widgets/ShareSheet.h"
#include "Widgets/TabBarController.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include <unistd.h>

class EndOfRunInsideDialogs : public EndOfRun {
protected:
    // From the conversation back to the tabs, then the Settings tab's share sheet.
    ui::ShareSheet* openShareSheetFromSettings() {
        if (ChatViewController* chat = pushedChat()) click(chat->headerView->backButton);
        EXPECT_TRUE(waitUntil([&] {
            advance(0.05);
            return navigation->topViewController() == tabbar && tabbar->isVisible();
        }));
        QTest::mouseClick(tabbar->tabBar()->itemButton(2), Qt::LeftButton);
        settle();
        auto* settings = qobject_cast<TabSettingViewController*>(tabbar->settingTab());
        if (!settings || settings->aboutStackView->arrangedSubviews().empty()) return nullptr;
        auto* shareRow = qobject_cast<AboutItemView*>(settings->aboutStackView->arrangedSubviews().front());
        EXPECT_EQ(shareRow->titleLabel->text(), QStringLiteral("Share OXU"));
        settings->scrollView->ensureWidgetVisible(shareRow);
        settle();
        click(shareRow->button);
        settle();
        return qobject_cast<ui::ShareSheet*>(settings->presentedViewController());
    }

    // The Settings tab's "Share OXU", then "Save". The Save dialog waits in its own loop, so the
    // click comes from the event loop.
    void openSaveDialog() {
        ui::ShareSheet* sheet = openShareSheetFromSettings();
        ASSERT_NE(sheet, nullptr) << "the share sheet is up";
        auto* save = sheet->findChild<ui::Button*>(QStringLiteral("save"));
        ASSERT_NE(save, nullptr);
        QTimer::singleShot(0, save, [save] { click(save); });
    }

    // The conversation's bar: +, then "Photo Library". The chooser waits without a loop of its own.
    void openPhotoChooser() {
        ChatViewController* chat = pushedChat();
        ASSERT_NE(chat, nullptr);
        advance(0.4);
        click(chat->inputChatView->plusButton);
        advance(0.4);
        auto* popover = window->findChild<InputImagePopup*>();
        ASSERT_NE(popover, nullptr) << "the plus button's popover";
        click(popover->photoLibraryButton);
        advance(0.4);
    }

    // Runs `act` once, from a timer, as soon as `find` finds its window shown: inside whatever
    // loop runs then.
    static void whenShown(QTimer& timer, std::function<QWidget*()> find, std::function<void(QWidget*)> act) {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&timer, find = std::move(find), act = std::move(act)] {
            QWidget* found = find();
            if (!found || !found->isVisible()) return;
            timer.stop();
            act(found);
        });
        timer.start();
    }

    static QString inHome(const char* name) {
        return QDir(qEnvironmentVariable("OXU_HOME")).filePath(QString::fromLatin1(name));
    }
};

// A signal while the Save dialog waits for its answer (Settings, "Share OXU", "Save"): the dialog
// runs its own event loop under the signal's arrival. The dialog is turned down and the run ends
// as from the main loop: what was held while the history was locked is stored, and nothing of
// the window is deleted under the dialog.
class ASignalWhileTheSaveDialogIsOpen : public EndOfRunInsideDialogs, public ::testing::WithParamInterface<EndRoad> {};

TEST_P(ASignalWhileTheSaveDialogIsOpen, EndsTheRunAndStoresWhatWasHeld) {
    const int signalNumber = GetParam().signalNumber;
    if (startedIgnoring(signalNumber)) GTEST_SKIP() << GetParam().name << " is ignored by this process";
    ui::ShareSheet::setSaveLocationProvider({});  // the real dialog
    launchLocked();
    const std::string id = sendAndGetTheReply(QStringLiteral("Plan a trip"));
    lock->release();  // the end's try finds the file free; no retry comes before it
    ui::ShareSheet* sheet = openShareSheetFromSettings();
    ASSERT_NE(sheet, nullptr) << "the share sheet is up";
    auto* save = sheet->findChild<ui::Button*>(QStringLiteral("save"));
    ASSERT_NE(save, nullptr);

    // The click opens the dialog, whose loop runs until it is answered: the signal comes from a
    // timer that fires inside that loop.
    QPointer<QFileDialog> dialog;
    bool signalledWhileOpen = false;
    QTimer signalWhileOpen;
    signalWhileOpen.setInterval(20);
    QObject::connect(&signalWhileOpen, &QTimer::timeout, [&] {
        auto* open = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!open || !open->isVisible()) return;
        dialog = open;
        signalledWhileOpen = true;
        signalWhileOpen.stop();
        ::kill(::getpid(), signalNumber);
    });
    signalWhileOpen.start();
    QTimer::singleShot(0, save, [save] { click(save); });
    ASSERT_TRUE(waitUntil([&] { return quits > 0; }, 30000)) << "the run ends";
    EXPECT_TRUE(signalledWhileOpen) << "the signal came while the dialog was open";
    EXPECT_TRUE(waitUntil([&] { return !dialog; })) << "the dialog is gone";
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(window) << "the window went";

    const ChatPtr stored = conversationInFile(id);
    ASSERT_NE(stored, nullptr) << "the chat held for the locked history is stored";
    EXPECT_EQ(contentsOf(*stored).size(), 2u);
    EXPECT_NE(conversationInFile("1600000000"), nullptr) << "what the file held is kept";
    EXPECT_FALSE(loggedMatching("not saved"));
}

INSTANTIATE_TEST_SUITE_P(Signals, ASignalWhileTheSaveDialogIsOpen,
                         ::testing::Values(EndRoad{"SIGTERM", SIGTERM}, EndRoad{"SIGHUP", SIGHUP}),
                         [](const ::testing::TestParamInfo<EndRoad>& info) { return std::string(info.param.name); });

// What a file dialog asks in a loop of its own, inside the dialog, as a person brings it up.
struct DialogAsking {
    enum class Dialog { photoChooser, save };
    enum class Asks {
        question,  // a name typed and Return: the chooser's "File not found", Save's "replace?"
        menu,      // a right click in the file list
    };
    const char* name;
    Dialog dialog;
    Asks asks;
    int signalNumber;
};

void PrintTo(const DialogAsking& asking, std::ostream* out) { *out << asking.name; }

class ASignalWhileADialogAsks : public EndOfRunInsideDialogs, public ::testing::WithParamInterface<DialogAsking> {
protected:
    // Brings up the question or the menu; returns once it has been answered.
    void ask(QFileDialog& dialog, const QString& typedName) {
        if (GetParam().asks == DialogAsking::Asks::question) {
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setFocus();
            name->setText(typedName);
            QTest::keyClick(name, Qt::Key_Return);
            return;
        }
        for (const char* list : {"listView", "treeView"}) {
            auto* view = dialog.findChild<QAbstractItemView*>(QString::fromLatin1(list));
            if (!view || !view->isVisible()) continue;
            const QPoint at = view->viewport()->rect().center();
            QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(view->viewport(), &rightClick);
            return;
        }
        ADD_FAILURE() << "no file list in the dialog";
    }

    // The question or the menu, once it is up.
    static QWidget* asking() {
        if (GetParam().asks == DialogAsking::Asks::menu) return qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    }
};

TEST_P(ASignalWhileADialogAsks, TheRunEndsFromTheAppLoopAndStoresWhatWasHeld) {
    const int signalNumber = GetParam().signalNumber;
    if (startedIgnoring(signalNumber)) GTEST_SKIP() << "the signal is ignored by this process";
    ui::ShareSheet::setSaveLocationProvider({});  // the real dialog
    const QString existing = inHome("notes.txt");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("kept") == 4);
    }
    const bool saving = GetParam().dialog == DialogAsking::Dialog::save;
    // Save asks whether to replace a file that is there; the chooser says a file is not there.
    const QString typedName = saving ? existing : inHome("missing.png");
    launchLocked();
    const std::string id = sendAndGetTheReply(QStringLiteral("Plan a trip"));
    lock->release();  // the end's try finds the file free; no retry comes before it

    QPointer<QFileDialog> dialog;
    QPointer<QWidget> asked;
    bool signalledWhileAsking = false;
    QTimer bringUp;
    QTimer signalWhileAsking;
    whenShown(
        bringUp, [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
        [&](QWidget* shown) {
            dialog = qobject_cast<QFileDialog*>(shown);
            ask(*dialog, typedName);
        });
    whenShown(signalWhileAsking, &ASignalWhileADialogAsks::asking, [&](QWidget* shown) {
        asked = shown;
        signalledWhileAsking = true;
        ::kill(::getpid(), signalNumber);
    });
    QElapsedTimer clock;
    clock.start();
    // A question left waiting would hold the test inside its loop: after a while the test
    // answers it with Escape itself, and fails instead of hanging.
    bool answeredByTheTest = false;
    QTimer rescue;
    rescue.setInterval(500);
    QObject::connect(&rescue, &QTimer::timeout, [&] {
        if (clock.elapsed() < 15000 || quits > 0 || exitsAtOnce > 0) return;
        answeredByTheTest = true;
        ui::turnDownInnermostWindow();
    });
    rescue.start();
    if (saving) openSaveDialog();
    else openPhotoChooser();
    if (HasFatalFailure()) return;

    ASSERT_TRUE(waitUntil([&] { return quits > 0 || exitsAtOnce > 0; }, 30000)) << "the run ends";
    EXPECT_FALSE(answeredByTheTest) << "the end left the dialog waiting";
    EXPECT_TRUE(signalledWhileAsking) << "the signal came while the dialog asked";
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(exitsAtOnce, 0) << "every loop returned: the end ran from the app's own loop";
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(window) << "the window went";
    EXPECT_TRUE(waitUntil([&] { return !asked && !dialog; })) << "the question and the dialog are gone";

    const ChatPtr stored = conversationInFile(id);
    ASSERT_NE(stored, nullptr) << "the chat held for the locked history is stored";
    ASSERT_EQ(contentsOf(*stored).size(), 2u) << "the message and its reply, and no photo after them";
    EXPECT_EQ(contentsOf(*stored).front(), "user: Plan a trip");
    EXPECT_NE(conversationInFile("1600000000"), nullptr) << "what the file held is kept";
    EXPECT_FALSE(loggedMatching("not saved"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("kept")) << "the existing file was not replaced";
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, ASignalWhileADialogAsks,
    ::testing::Values(
        DialogAsking{"photo_chooser_file_not_found", DialogAsking::Dialog::photoChooser, DialogAsking::Asks::question, SIGTERM},
        DialogAsking{"photo_chooser_menu", DialogAsking::Dialog::photoChooser, DialogAsking::Asks::menu, SIGINT},
        DialogAsking{"save_replace_question", DialogAsking::Dialog::save, DialogAsking::Asks::question, SIGHUP},
        DialogAsking{"save_menu", DialogAsking::Dialog::save, DialogAsking::Asks::menu, SIGINT}),
    [](const ::testing::TestParamInfo<DialogAsking>& info) { return std::string(info.param.name); });

// A window that waits with no way out (a message box without an escape button) keeps its loop
// running. The end waits for it no longer than its patience: it stores what was held from where
// it stands and ends the process at once, without deleting the window under that loop.
TEST_F(EndOfRunInsideDialogs, ALoopThatDoesNotReturnEndsTheProcessWhereItStands) {
    launchLocked();
    const std::string id = sendAndGetTheReply(QStringLiteral("Plan a trip"));
    lock->release();

    QMessageBox noWayOut(window);
    noWayOut.setText(QStringLiteral("Pick one"));
    noWayOut.addButton(QStringLiteral("This"), QMessageBox::AcceptRole);
    QPushButton* that = noWayOut.addButton(QStringLiteral("That"), QMessageBox::AcceptRole);
    bool windowsKept = false;
    guard->exitAtOnce = [&](int code) {
        ++exitsAtOnce;
        exitCode = code;
        windowsKept = window && noWayOut.isVisible();
        that->click();  // lets the test's own loop go on
    };
    QTimer signalWhileOpen;
    whenShown(signalWhileOpen, [&] { return &noWayOut; }, [](QWidget*) { ::kill(::getpid(), SIGTERM); });
    QTimer::singleShot(0, &noWayOut, [&] { noWayOut.exec(); });

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitUntil([&] { return exitsAtOnce > 0; }, 30000)) << "the run ends";
    EXPECT_GE(clock.elapsed(), QuitGuard::nestedLoopPatience.count() * 9 / 10) << "the end gave the loop its time";
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(exitsAtOnce, 1);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(windowsKept) << "nothing was deleted under the loop";
    EXPECT_TRUE(loggedMatching("^Error: a dialog or menu did not close in time"));

    const ChatPtr stored = conversationInFile(id);
    ASSERT_NE(stored, nullptr) << "the chat held for the locked history is stored";
    EXPECT_EQ(contentsOf(*stored).size(), 2u);
    EXPECT_FALSE(loggedMatching("not saved"));
}
