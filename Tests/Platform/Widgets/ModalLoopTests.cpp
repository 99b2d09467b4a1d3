// Dialogs that wait in their own event loop are counted while they wait, and turning them down
// from inside the innermost loop lets every caller go on with a rejected dialog.

#include "Widgets/ModalLoop.h"

#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

TEST(ModalLoop, DialogsWaitingInsideEachOtherAreCountedAndAllTurnedDownFromTheInnermost) {
    QDialog outer;
    QDialog inner(&outer);
    std::vector<int> countsSeen;
    int innerAnswer = -1;
    // The outer dialog opens the inner one from its own loop; the inner one's loop turns both down.
    QTimer::singleShot(0, &outer, [&] {
        countsSeen.push_back(ui::modalLoopCount());
        QTimer::singleShot(0, &inner, [&] {
            countsSeen.push_back(ui::modalLoopCount());
            ui::rejectModalLoops();
        });
        innerAnswer = ui::runModal(inner);
        countsSeen.push_back(ui::modalLoopCount());
    });
    const int outerAnswer = ui::runModal(outer);

    EXPECT_EQ(countsSeen, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(innerAnswer, QDialog::Rejected);
    EXPECT_EQ(outerAnswer, QDialog::Rejected);
    EXPECT_EQ(ui::modalLoopCount(), 0);
    EXPECT_FALSE(outer.isVisible());
    EXPECT_FALSE(inner.isVisible());
}
