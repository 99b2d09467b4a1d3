/*
 * Walks from the tutor editor into the task list and the task editor and back again. Reorders,
 * renames, emoji picks and deletes show in the tutor editor's working list at once but reach
 * storage only when the tutor is saved. openTutorEditor stores the tutor with a description and
 * base prompt, then pushes a TutorEditViewController for it. top waits for transitions and casts
 * the top screen, yielding null when it is a different type.
 */
#include "TasksFixture.h"

#include "Emoji/EmojiSearchField.h"
#include "Views/Components/CreateButton.h"
#include "Views/TabHome/TutorEditViewController.h"

// From the tutor editor through the task screens and back: the order, the emoji and the name
// reach the stored tutor only when the tutor is saved.
class TaskRoad : public TasksFixture {
protected:
    TutorEditViewController* openTutorEditor() {
        // These are set before storing, so the stored tutor and the one handed to the editor
        // agree.
        tutor.description = "Edits texts";
        tutor.basePrompt = "You edit texts.";
        UserDefaultService::shared().setTutorList({tutor});
        auto* editor = new TutorEditViewController();
        editor->tutorModel = tutor;
        show(editor);
        return editor;
    }
    template <class Screen>
    Screen* top() {
        waitForTransitions();
        return qobject_cast<Screen*>(nav->topViewController());
    }
};

TEST_F(TaskRoad, ReorderRenameAndToneAnEmojiThenSaveTheTutor) {
    // With tone 3 stored, the picked thumbs up below carries the tone modifier checked at the end.
    UserDefaultService::shared().setEmojiSkinTone(3);
    auto* tutorEditor = openTutorEditor();
    click(tutorEditor->editTaskButton);
    auto* list = top<TaskDragViewController>();
    ASSERT_NE(list, nullptr);

    // Last task to the top: the tutor editor's grid follows at once.
    QWidget* viewport = list->taskTableView->viewport();
    const QPoint last = list->taskTableView->rectForRow({0, 2}).center();
    const QPoint first = list->taskTableView->rectForRow({0, 0}).center();
    // The press is held for 650 before the move, so the gesture starts a drag on the row.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, last);
    processEventsFor(650);
    QTest::mouseMove(viewport, first);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, first);
    settle();
    // Dragging row 2 onto row 0 turns A1, B2, C3 into C3, A1, B2 in the tutor editor's own list.
    EXPECT_EQ(ids(tutorEditor->taskEditList), (std::vector<std::string>{"C3", "A1", "B2"}));

    // Open it, give it a toned emoji and a new name, save.
    click(viewport, list->taskTableView->rectForRow({0, 0}).center());
    auto* taskEditor = top<TaskEditViewController>();
    ASSERT_NE(taskEditor, nullptr);
    click(taskEditor->selectTaskIconButton);
    ASSERT_TRUE(waitUntil([&] { return taskEditor->presentedViewController() != nullptr; }));
    auto* picker = qobject_cast<EmojiPickerViewController*>(taskEditor->presentedViewController());
    ASSERT_NE(picker, nullptr);
    picker->searchField->setText(QStringLiteral("thumbs up"));
    ASSERT_FALSE(picker->grid->sections().empty());
    click(picker->grid->viewport(), picker->grid->cellRect({0, 0}).center());
    ASSERT_TRUE(waitUntil([&] { return taskEditor->presentedViewController() == nullptr; }));
    taskEditor->taskNameInput->textField->setText(QStringLiteral("Waves"));
    click(taskEditor->saveButton);
    // Saving a task pops back to the same list instance.
    ASSERT_EQ(top<TaskDragViewController>(), list);
    EXPECT_EQ(list->taskList[0].avatar, "👍🏽");

    // Nothing is stored until the tutor is saved.
    EXPECT_EQ(storedIds(), (std::vector<std::string>{"A1", "B2", "C3"}));
    // Storage still has the old order at this point; only the tutor save below writes it.
    click(list->baseHeader->backButton);
    ASSERT_EQ(top<TutorEditViewController>(), tutorEditor);
    click(tutorEditor->saveButton);
    waitForTransitions();
    const auto stored = UserDefaultService::shared().tutorList().at(0).taskList;
    // The tutor save writes the dragged order, the new name and the toned emoji together.
    EXPECT_EQ(ids(stored), (std::vector<std::string>{"C3", "A1", "B2"}));
    EXPECT_EQ(stored[0].name, "Waves");
    EXPECT_EQ(stored[0].avatar, "👍🏽");
}

TEST_F(TaskRoad, DeletingATaskShrinksTheTutorEditorsGridAtOnce) {
    auto* tutorEditor = openTutorEditor();
    click(tutorEditor->editTaskButton);
    auto* list = top<TaskDragViewController>();
    ASSERT_NE(list, nullptr);
    // Row 1 is B2, the task removed below.
    click(list->taskTableView->viewport(), list->taskTableView->rectForRow({0, 1}).center());
    auto* taskEditor = top<TaskEditViewController>();
    ASSERT_NE(taskEditor, nullptr);
    click(taskEditor->baseHeader->deleteButton);
    click(taskEditor->notificationPopup->acceptButton);
    // The tutor editor's list and its grid both drop B2 as soon as the delete is confirmed.
    EXPECT_EQ(ids(tutorEditor->taskEditList), (std::vector<std::string>{"A1", "C3"}));
    EXPECT_EQ(tutorEditor->taskCollectionView->numberOfItems(0), 2);
    EXPECT_EQ(top<TaskDragViewController>(), list);
    EXPECT_EQ(list->taskList.size(), 2u);
    EXPECT_EQ(storedIds(), (std::vector<std::string>{"A1", "B2", "C3"}));

    // "Create task" on the tutor editor opens the editor for a new task.
    click(list->baseHeader->backButton);
    ASSERT_EQ(top<TutorEditViewController>(), tutorEditor);
    // The content is scrolled down first so the create task button is on screen for the click.
    tutorEditor->scrollView->setContentOffset(1000);
    settle();
    click(tutorEditor->createTaskButton);
    auto* fresh = top<TaskEditViewController>();
    ASSERT_NE(fresh, nullptr);
    // An editor opened from create task has no model, so it acts as a new-task editor.
    EXPECT_FALSE(fresh->taskModel.has_value());
}
