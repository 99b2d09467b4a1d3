// Loops entered inside each other are counted from the application's own, and what waits in them
// is turned down from the innermost out, each caller going on as after Escape.

#include "Widgets/NestedLoops.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Something a dialog's caller waits for inside the dialog's loop, and what the caller is given.
struct WaitingWindow {
    // Shown by PrintTo and used by the instantiation's name generator, so each case is reported
    // as, for example, Windows/NestedLoops.Whatever/menu.
    const char* name;
    // Opens the window modally over parent and blocks in the window's own loop until it ends, then
    // reduces the result to a text the test can compare.
    std::function<QString(QWidget* parent)> waitForAnswer;
    // The text waitForAnswer must return once ui::turnDownInnermostWindow has closed the window.
    const char* answerWhenTurnedDown;
};

void PrintTo(const WaitingWindow& waiting, std::ostream* out) { *out << waiting.name; }

// Each entry runs its own nested loop through exec. The test closes it from inside that loop and
// expects exactly the listed answer.
const WaitingWindow waitingWindows[] = {
    {"dialog",
     [](QWidget* parent) {
         QDialog dialog(parent);
         return dialog.exec() == QDialog::Rejected ? QStringLiteral("rejected") : QStringLiteral("accepted");
     },
     "rejected"},
    // A file dialog's "replace?" question: only its own No keeps the caller from writing.
    {"yes_no_question",
     [](QWidget* parent) {
         const auto answer = QMessageBox::warning(parent, QString(), QStringLiteral("Replace it?"),
                                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
         // No is the default button and the expected answer, so any other result reads "not No"
         // and fails the comparison.
         return answer == QMessageBox::No ? QStringLiteral("No") : QStringLiteral("not No");
     },
     "No"},
    {"warning",
     [](QWidget* parent) {
         const auto answer = QMessageBox::warning(parent, QString(), QStringLiteral("File not found."));
         // Ok is the box's only button, so turning it down is expected to give Ok as well.
         return answer == QMessageBox::Ok ? QStringLiteral("Ok") : QStringLiteral("not Ok");
     },
     "Ok"},
    {"menu",
     [](QWidget* parent) {
         QMenu menu(parent);
         menu.addAction(QStringLiteral("Delete"));
         // menu.exec returns the chosen action, or null when the menu is closed without a choice,
         // which gives "none".
         return menu.exec(parent->mapToGlobal(QPoint(10, 10))) ? QStringLiteral("an action") : QStringLiteral("none");
     },
     "none"},
};

class NestedLoops : public ::testing::TestWithParam<WaitingWindow> {};

}  // namespace

// outer.exec is loop level 1. Its first timer queues a second timer and then opens the inner
// window, which is level 2. The second timer runs inside that inner loop and turns the inner
// window down. Control then comes back to level 1, where the outer dialog is turned down in turn,
// so levels must read {1, 2, 1}.
TEST_P(NestedLoops, WhatWaitsInsideADialogIsTurnedDownFirstAndEachCallerGoesOnAsAfterEscape) {
    QDialog outer;
    outer.resize(200, 200);
    std::vector<int> levels;
    QString innerAnswer;
    bool turnedDownInner = false;
    bool turnedDownOuter = false;
    // A zero delay with outer as context fires during the first pass of outer.exec's loop, never
    // before it.
    QTimer::singleShot(0, &outer, [&] {
        levels.push_back(ui::nestedLoopLevel());
        // Queued before waitForAnswer blocks, so this timer can only fire inside the inner
        // window's loop.
        QTimer::singleShot(0, [&] {
            levels.push_back(ui::nestedLoopLevel());
            turnedDownInner = ui::turnDownInnermostWindow();
        });
        innerAnswer = GetParam().waitForAnswer(&outer);
        levels.push_back(ui::nestedLoopLevel());
        // Runs after the inner loop has returned, so the innermost window left is outer itself.
        turnedDownOuter = ui::turnDownInnermostWindow();
    });
    // Returns only once the call above has closed outer, which gives Rejected, the same result
    // Escape gives.
    const int outerAnswer = outer.exec();

    EXPECT_EQ(levels, (std::vector<int>{1, 2, 1}));
    EXPECT_TRUE(turnedDownInner);
    EXPECT_EQ(innerAnswer, QString::fromLatin1(GetParam().answerWhenTurnedDown));
    EXPECT_TRUE(turnedDownOuter);
    EXPECT_EQ(outerAnswer, QDialog::Rejected);
    EXPECT_FALSE(outer.isVisible());
    EXPECT_EQ(ui::nestedLoopLevel(), 0);
    // With both loops gone the level is back to 0, and there is nothing left to turn down.
    EXPECT_FALSE(ui::turnDownInnermostWindow()) << "nothing waits any more";
}

INSTANTIATE_TEST_SUITE_P(Windows, NestedLoops, ::testing::ValuesIn(waitingWindows),
                         [](const ::testing::TestParamInfo<WaitingWindow>& info) { return std::string(info.param.name); });

// Both buttons have AcceptRole, so the box has no button that Escape would press. The call must
// return false and leave the box open. The timer then clicks That itself so that exec returns.
TEST(NestedLoopsNoWayOut, AMessageBoxWithoutAnEscapeButtonIsLeftAsItIs) {
    QMessageBox box;
    box.setText(QStringLiteral("Pick one"));
    box.addButton(QStringLiteral("This"), QMessageBox::AcceptRole);
    QPushButton* that = box.addButton(QStringLiteral("That"), QMessageBox::AcceptRole);
    // Starts true, so the false expected below shows the call really ran and reported that it did
    // nothing.
    bool turnedDown = true;
    bool stillOpen = false;
    QTimer::singleShot(0, &box, [&] {
        turnedDown = ui::turnDownInnermostWindow();
        stillOpen = box.isVisible();
        that->click();
    });
    box.exec();
    EXPECT_FALSE(turnedDown);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(box.clickedButton(), that);
}

// Levels are counted from the loop that ui::execApplication enters. A timer there sees 0 and the
// dialog's exec sees 1. The exit code 7 passes back through execApplication.
TEST(NestedLoopsInTheApplicationLoop, OnlyLoopsEnteredFromItAreNested) {
    // The dialog is the only window here: its closing must not post a quit for later loops.
    const bool quitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    std::vector<int> levels;
    QTimer::singleShot(0, qApp, [&] {
        levels.push_back(ui::nestedLoopLevel());
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&] {
            levels.push_back(ui::nestedLoopLevel());
            dialog.reject();
        });
        dialog.exec();
        levels.push_back(ui::nestedLoopLevel());
        // Ends the application loop entered at the EXPECT below, and execApplication's return
        // value must be this 7.
        QCoreApplication::exit(7);
    });
    EXPECT_EQ(ui::execApplication(), 7);
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(ui::nestedLoopLevel(), 0) << "counted from no loop again once it has returned";
    // Restores the setting so that later tests see the application as it was.
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
}
