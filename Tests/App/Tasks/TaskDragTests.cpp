/*
 * Tests the task list screen: its rows follow the tasks published by `working()`, a long-press
 * drag publishes the reordered list while `storedIds()` stays as it was, a drag whose list is
 * replaced mid-drag is thrown away, and a tap opens the editor. The `drag` helper drives the
 * table's viewport with real mouse events, and `shownNames` reads back what the rows display.
 */
#include "TasksFixture.h"

namespace {

// Drags a row by a long press and releases it at another row's middle.
void drag(ui::TableView* table, int from, int to, const std::function<void()>& whileHeld = {}) {
    // Press, move and release all go to the viewport, at the centres of the two rows.
    QWidget* viewport = table->viewport();
    const QPoint start = table->rectForRow({0, from}).center();
    const QPoint end = table->rectForRow({0, to}).center();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    // The press is held long enough to count as a long press before the mouse moves. `whileHeld`
    // runs after that, so a test can change the list while a row is lifted.
    processEventsFor(650);  // the long press lifts the row
    if (whileHeld) whileHeld();
    QTest::mouseMove(viewport, end);
    // Each event is handled before the next, so the release lands after the move.
    QCoreApplication::processEvents();
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, end);
    QCoreApplication::processEvents();
}

// Rows whose cell is not a `TaskDragCell` are skipped, so the result can be shorter than the row
// count.
std::vector<QString> shownNames(TaskDragViewController* screen) {
    std::vector<QString> names;
    for (int row = 0; row < screen->taskTableView->numberOfRows(0); ++row)
        if (auto* cell = qobject_cast<TaskDragCell*>(screen->taskTableView->cellForRow({0, row})))
            names.push_back(cell->taskNameLabel->text());
    return names;
}

}  // namespace

class TaskList : public TasksFixture {};

TEST_F(TaskList, ShowsTheWorkingTasksAndFollowsTheList) {
    auto* screen = show(new TaskDragViewController());
    EXPECT_EQ(screen->baseHeader->leadingLabel->text(), QStringLiteral("Tasks"));
    EXPECT_TRUE(screen->baseHeader->plusButton->isVisibleTo(screen));
    EXPECT_TRUE(screen->baseHeader->backButton->isVisibleTo(screen));
    EXPECT_EQ(shownNames(screen), (std::vector<QString>{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    auto* first = qobject_cast<TaskDragCell*>(screen->taskTableView->cellForRow({0, 0}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->taskIconLabel->text(), QStringLiteral("🅰️"));
    // The row height is 72 design units scaled to the screen: at a scale of 1.5 that is
    // qRound(108) = 108.
    EXPECT_EQ(first->height(), qRound(72 * ui::Screen::shared().designScale()));
    screenshot(QStringLiteral("task-list"));

    // A long name stops before the handle; an empty emoji leaves an empty slot.
    working().accept({task("L", std::string(80, 'W'), "")});
    settle();
    auto* cell = qobject_cast<TaskDragCell*>(screen->taskTableView->cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->taskIconLabel->text(), QString());
    // The name label must end at least 8 before the drag handle begins.
    EXPECT_LE(cell->taskNameLabel->geometry().right() + 8, cell->dragIcon->geometry().left());

    working().accept({});
    settle();
    EXPECT_EQ(screen->taskTableView->numberOfRows(0), 0);
    // With the list empty, the plus button still opens an editor, one with no task loaded.
    click(screen->baseHeader->plusButton);
    waitForTransitions();
    auto* editor = qobject_cast<TaskEditViewController*>(nav->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->taskModel.has_value());
}

TEST_F(TaskList, DroppingTheLastTaskOnTopPublishesTheNewOrderButTheStoredTutorWaits) {
    auto* screen = show(new TaskDragViewController());
    int published = 0;
    rx::DisposeBag bag;
    working().asObservable().subscribe([&](const std::vector<TaskModel>&) { ++published; }).disposedBy(bag);
    // Anything `subscribe` delivers straight away is not counted, so only the drag's publishes are
    // measured.
    published = 0;

    // Dropping Gamma (row 2) on row 0 turns A1,B2,C3 into C3,A1,B2 with one publish, while the
    // stored tutor keeps A1,B2,C3.
    drag(screen->taskTableView, 2, 0);
    EXPECT_EQ(ids(working().value()), (std::vector<std::string>{"C3", "A1", "B2"}));
    EXPECT_EQ(published, 1);
    EXPECT_EQ(shownNames(screen), (std::vector<QString>{QStringLiteral("Gamma"), QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    EXPECT_EQ(storedIds(), (std::vector<std::string>{"A1", "B2", "C3"}));

    // Dropped where it was lifted: the unchanged list is published all the same.
    drag(screen->taskTableView, 1, 1);
    // A drop on the lifted row still publishes once more, with the order unchanged.
    EXPECT_EQ(published, 2);
    EXPECT_EQ(ids(working().value()), (std::vector<std::string>{"C3", "A1", "B2"}));
}

TEST_F(TaskList, AMoveThatNoLongerFitsTheReplacedListIsDropped) {
    auto* screen = show(new TaskDragViewController());
    struct Case {
        const char* what;
        std::vector<TaskModel> replacement;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"shrunk below the lifted row", {task("A1", "Alpha", "🅰️")}, {"A1"}},
        {"another task in the lifted row", {task("X9", "Other", "❌"), task("Y8", "Else", "⭕"), task("Z7", "More", "🔺")},
         {"X9", "Y8", "Z7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the tutor's three tasks, so row 2 exists when the drag
        // begins.
        working().accept(tutor.taskList);
        settle();
        // The replacement is published while the row is held, so the drop applies to a different
        // list.
        drag(screen->taskTableView, 2, 0, [&] { working().accept(c.replacement); });
        // The drop is discarded: the list stays as the replacement, and the screen's own copy has
        // the same length.
        EXPECT_EQ(ids(working().value()), c.after);
        EXPECT_EQ(screen->taskList.size(), c.after.size());
    }
    EXPECT_TRUE(std::find(logs.begin(), logs.end(), "===> task move dropped: the list changed during the drag") != logs.end());
}

TEST_F(TaskList, ATapOpensACopyOfTheTaskInTheEditor) {
    auto* screen = show(new TaskDragViewController());
    // A plain click, with no long hold, opens row 1 (Beta) instead of lifting it.
    click(screen->taskTableView->viewport(), screen->taskTableView->rectForRow({0, 1}).center());
    waitForTransitions();
    auto* editor = qobject_cast<TaskEditViewController*>(nav->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->hidesBottomBarWhenPushed);
    EXPECT_EQ(editor->taskNameInput->textField->text(), QStringLiteral("Beta"));
    EXPECT_EQ(editor->taskDesInput->textField->text(), QStringLiteral("Beta description"));
    EXPECT_EQ(editor->taskPromptInput->text(), QStringLiteral("Beta prompt"));
    EXPECT_EQ(editor->selectTaskIconButton->iconLabel->text(), QStringLiteral("🐝"));
    // A task opened from the list shows the delete button in the editor's header.
    EXPECT_TRUE(editor->baseHeader->deleteButton->isVisibleTo(editor));
}
