/*
 * Drives the tutor editor screen through the shared fixture and checks what it shows, what it
 * refuses and what it stores. Each test opens the editor over a plain screen with openEditor, acts
 * through taps, keys, the clipboard or the shared managers, and then calls settle before any
 * check. It then reads the editor's widgets, the stored and published tutor lists and the
 * task-usage history. A test that leaves the editor waits out a navigation transition and compares
 * top() with the screen below.
 */
#include "TutorScreenFixture.h"

#include "Views/Components/AppColor.h"
#include "Views/Components/InputTextFieldView.h"
#include "Views/Components/TitleRequiredView.h"

#include <QClipboard>

namespace {

// Adds shortcuts to the editor's name field and its notification popup, plus a task-list builder.
class TutorEditor : public TutorScreenFixture {
protected:
    ui::TextField* nameField() const { return editor->tutorNameInput->textField; }

    // Accepting goes through tap, so the click is followed by settle before the caller checks
    // anything.
    void acceptPopup() { tap(editor->notificationPopup->acceptButton); }

    // True only while the popup exists, is visible and is of the given type; the isBuilt check
    // comes first so an unbuilt popup is never dereferenced.
    bool popupShown(NotificationPopupType type) const {
        return editor->notificationPopup.isBuilt() && editor->notificationPopup->isVisible() && editor->typePopup == type;
    }

    // Builds count tasks with ids K0, K1, … and names Task 0, Task 1, …; a count of 0 gives an
    // empty list.
    static std::vector<TaskModel> tasks(int count) {
        std::vector<TaskModel> list;
        for (int i = 0; i < count; ++i) list.push_back(task("K" + std::to_string(i), "Task " + std::to_string(i)));
        return list;
    }
};

}  // namespace

// Two tasks share a row: 1–2 tasks give 155, 3–4 give 322 and 5 give 489, so each row after the
// first adds 167. An empty list collapses the grid to 0 and hides the edit button.
TEST_F(TutorEditor, TheGridIsAsHighAsItsRowsOfTasks) {
    struct Case {
        int tasks;
        double height;
        bool editShown;
    };
    for (const auto& c : {Case{0, 0, false}, Case{1, 155, true}, Case{2, 155, true}, Case{3, 322, true},
                          Case{4, 322, true}, Case{5, 489, true}}) {
        SCOPED_TRACE(c.tasks);
        // The static height formula and the laid-out view are both checked, the second after
        // truncation to int.
        EXPECT_EQ(TutorEditViewController::taskGridHeight(std::size_t(c.tasks)), c.height);
        openEditor(tutor("U", "Una", tasks(c.tasks)));
        EXPECT_EQ(editor->taskCollectionView->height(), int(c.height));
        EXPECT_EQ(editor->taskCollectionView->numberOfItems(0), c.tasks);
        EXPECT_EQ(editor->editTaskButton->isVisibleTo(editor), c.editShown);
        // Opening the editor also loads the tutor's tasks into the shared editing list, one entry
        // per task.
        EXPECT_EQ(ModelManagerImpl::shared().taskEditListPublisher.value().size(), std::size_t(c.tasks));
    }
}

// A change is taken only if the text after it is within the limit; a change that would pass the
// limit is refused whole, never cut to fit.
TEST_F(TutorEditor, TheNameLimitRefusesAChangeThatWouldPassItWhole) {
    struct Case {
        std::string name;
        std::int64_t limit;
        std::string stored;
        std::function<void(ui::TextField*)> edit;
        QString after;
    };
    // Each factory returns an edit to run later on the field: typing sends key clicks, and pasting
    // puts the text on the system clipboard first.
    auto type = [](const char* text) { return [text](ui::TextField* f) { QTest::keyClicks(f, QString::fromUtf8(text)); }; };
    auto paste = [](const char* text) {
        return [text](ui::TextField* f) {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
            f->paste();
        };
    };
    auto backspace = [](ui::TextField* f) { QTest::keyClick(f, Qt::Key_Backspace); };
    // Limit 5 with "Ab" plus the pasted "cdefg" would give 7, so the field keeps "Ab". With stored
    // "Abcdef", one deletion leaves 5: limit 3 refuses it and limit 5 allows it.
    const std::vector<Case> cases{
        {"one more than the limit", 5, "Abcde", type("f"), QStringLiteral("Abcde")},
        {"up to the limit", 5, "Abcd", type("e"), QStringLiteral("Abcde")},
        {"a paste past the limit is refused, not cut", 5, "Ab", paste("cdefg"), QStringLiteral("Ab")},
        {"an emoji counts as one character", 5, "Abcd", paste("\U0001F469\u200D\U0001F3EB"),
         QStringLiteral("Abcd\U0001F469\u200D\U0001F3EB")},
        {"a stored name over the limit: a deletion that leaves it too long is refused", 3, "Abcdef", backspace,
         QStringLiteral("Abcdef")},
        {"a stored name over the limit: a deletion that brings it within is allowed", 5, "Abcdef", backspace,
         QStringLiteral("Abcde")},
        {"limit 0 (no configuration yet) refuses any text", 0, "", type("a"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit is published before the editor opens, so the editor is built with that case's
        // limit.
        RemoteConfigManagerImpl::shared().limitConfigPublisher.accept(limits(c.limit));
        openEditor(tutor("U", c.stored));
        nameField()->setFocus();
        // Moving the caret to the end without selecting makes typing append and Backspace remove
        // the last character.
        nameField()->end(false);
        c.edit(nameField());
        settle();
        EXPECT_EQ(nameField()->text(), c.after);
    }
}

// A system tutor's texts ignore typing, its delete, edit, create, discard and save controls are
// hidden or collapsed to zero height, and back pops without asking.
TEST_F(TutorEditor, ASystemTutorIsReadOnlyAndBackLeavesAtOnce) {
    openEditor(tutor("S", "Sage", tasks(3), true));
    nameField()->setFocus();
    QTest::keyClicks(nameField(), "xyz");
    editor->tutorDesInput->setFocus();
    QTest::keyClicks(editor->tutorDesInput, "xyz");
    settle();
    EXPECT_EQ(nameField()->text(), QStringLiteral("Sage"));
    EXPECT_EQ(editor->tutorDesInput->text(), QStringLiteral("About Sage"));
    EXPECT_TRUE(editor->tutorPromptInput->isReadOnly());
    EXPECT_FALSE(editor->baseHeader->deleteButton->isVisibleTo(editor));
    EXPECT_FALSE(editor->editTaskButton->isVisibleTo(editor));
    EXPECT_EQ(editor->createTaskButton->height(), 0);
    EXPECT_EQ(editor->discardButton->height(), 0);
    EXPECT_EQ(editor->saveButton->height(), 0);
    tap(editor->baseHeader->backButton);
    // No popup may appear, and the stack returns to the screen below once the transition time has
    // passed.
    EXPECT_FALSE(editor->notificationPopup.isBuilt() && editor->notificationPopup->isVisible());
    processEventsFor(ui::NavigationController::transitionMs + 100);
    EXPECT_EQ(top(), below.data());
}

// A built-in tutor's fields read as text: a click or the Tab key gives none of them a caret,
// typing changes nothing, no title says "(required)" and the text is greyed. A person's own
// tutor keeps inputs that look and act as such.
TEST_F(TutorEditor, ABuiltInTutorsFieldsLookReadOnly) {
    // The same checks run for a built-in and an own tutor, and each expectation flips with
    // isSystem.
    for (bool isSystem : {true, false}) {
        SCOPED_TRACE(isSystem ? "built-in" : "own");
        openEditor(tutor("S", "Sage", tasks(1), isSystem));
        const std::vector<QWidget*> fields{nameField(), editor->tutorDesInput.get(), editor->tutorPromptInput.get()};
        // Keys go to the focused widget, or to the window when nothing has focus, so typing after
        // a refused click still goes somewhere.
        auto keyTarget = [&] { return QApplication::focusWidget() ? QApplication::focusWidget() : window.data(); };
        for (QWidget* field : fields) {
            // A click lands on what is under the pointer there (a field that ignores the mouse
            // lets it through to the page).
            const QPoint point = field->mapTo(window, field->rect().center());
            // The click goes to whatever childAt finds at the field's centre, not to the field
            // itself, so a field that lets the mouse through is tested as a user would meet it.
            QWidget* under = window->childAt(point);
            ASSERT_NE(under, nullptr);
            QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(window, point));
            QTest::keyClicks(keyTarget(), "xyz");
            settle();
            // Focus counts as reaching the field when it lands on the field or on a child of it.
            EXPECT_EQ(QApplication::focusWidget() == field || field->isAncestorOf(QApplication::focusWidget()), !isSystem);
        }
        // Six Tab presses; after each one no field of a built-in tutor may hold focus.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(keyTarget(), Qt::Key_Tab);
            for (QWidget* field : fields)
                if (isSystem) EXPECT_NE(QApplication::focusWidget(), field) << "Tab reaches no field";
        }
        settle();
        if (isSystem) {
            EXPECT_EQ(nameField()->text(), QStringLiteral("Sage"));
            EXPECT_EQ(editor->tutorDesInput->text(), QStringLiteral("About Sage"));
            EXPECT_EQ(editor->tutorPromptInput->text(), QStringLiteral("You are Sage."));
        }
        for (TitleRequiredView* title : {editor->tutorNameLabel.get(), editor->tutorDesLabel.get(), editor->tutorPromptLabel.get()})
            EXPECT_EQ(title->requiredLabel->isVisibleTo(editor), !isSystem);
        // Built-in text uses the secondary colour and an arrow cursor; own text uses the primary
        // colour and an I-beam.
        const QColor text = isSystem ? AppColor::secondaryText : AppColor::primaryText;
        EXPECT_EQ(nameField()->palette().color(QPalette::Text), text);
        EXPECT_EQ(editor->tutorDesInput->palette().color(QPalette::Text), text);
        EXPECT_EQ(editor->tutorPromptInput->viewport()->cursor().shape(), isSystem ? Qt::ArrowCursor : Qt::IBeamCursor);
        screenshot(isSystem ? QStringLiteral("tutor-editor-built-in") : QStringLiteral("tutor-editor-own"));
    }
}

// Save needs a name, a description and a prompt that are not empty, but it stores them as typed: a
// name of three spaces and " D " are accepted without trimming.
TEST_F(TutorEditor, SaveNeedsEveryTextButTakesThemAsTyped) {
    struct Case {
        std::string name;
        QString tutorName, description, prompt;
        bool saved;
    };
    const std::vector<Case> cases{
        {"an empty description", QStringLiteral("Una"), QString(), QStringLiteral("P"), false},
        {"an empty name", QString(), QStringLiteral("D"), QStringLiteral("P"), false},
        {"an empty prompt", QStringLiteral("Una"), QStringLiteral("D"), QString(), false},
        {"a name of spaces", QStringLiteral("   "), QStringLiteral(" D "), QStringLiteral("P"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Una is the second entry, so index 1 below always refers to the tutor under edit.
        setTutors({tutor("A", "Ada"), tutor("U", "Una")});
        openEditor(tutor("U", "Una"));
        nameField()->setText(c.tutorName);
        editor->tutorDesInput->setText(c.description);
        editor->tutorPromptInput->setText(c.prompt);
        tap(editor->saveButton);
        // A refused save shows the validate popup; accepting it keeps the editor open with the
        // typed text, and the stored tutor keeps its old name and description.
        if (!c.saved) {
            EXPECT_TRUE(popupShown(NotificationPopupType::validate));
            acceptPopup();
            EXPECT_FALSE(editor->notificationPopup->isVisible());
            EXPECT_EQ(top(), editor.data());
            EXPECT_EQ(nameField()->text(), c.tutorName);
            EXPECT_EQ(editor->tutorDesInput->text(), c.description);
            EXPECT_EQ(storedTutors()[1].name, "Una");
            EXPECT_EQ(storedTutors()[1].description, "About Una");
            continue;
        }
        processEventsFor(ui::NavigationController::transitionMs + 100);
        EXPECT_EQ(top(), below.data());
        // A saved edit keeps Una in her place, and the published list matches the stored one.
        ASSERT_EQ(idsOf(storedTutors()), (std::vector<std::string>{"A", "U"}));
        EXPECT_EQ(storedTutors()[1].name, c.tutorName.toStdString());
        EXPECT_EQ(storedTutors()[1].description, c.description.toStdString());
        EXPECT_EQ(idsOf(publishedTutors()), idsOf(storedTutors()));
    }
}

// Saving after K2 is removed from the working list clears K2's usage only; Ada's K9 and Una's
// remaining K1 keep theirs, and the stored tutor holds K1 and K3 in order.
TEST_F(TutorEditor, SaveRemovesTheUsageOfRemovedTasksOnlyAndStoresTheWorkingList) {
    const TutorModel una = tutor("U", "Una", {task("K1", "Verbs"), task("K2", "Nouns"), task("K3", "Tenses")});
    setTutors({tutor("A", "Ada", {task("K9", "Chess")}), una});
    auto& manager = ModelManagerImpl::shared();
    manager.recordTaskUsage("U", "K1");
    manager.recordTaskUsage("U", "K2");
    manager.recordTaskUsage("A", "K9");
    openEditor(una);
    // The removal goes through the manager's editing list, not the editor's own controls; the grid
    // then shows 2 items.
    manager.deleteEditingTask(task("K2", "Nouns"));
    settle();
    EXPECT_EQ(editor->taskCollectionView->numberOfItems(0), 2);
    tap(editor->saveButton);
    std::vector<std::string> used;
    for (const auto& entry : manager.historyTaskPublisher.value()) used.push_back(entry.taskId);
    // The history order is not part of the check, so the ids are sorted first.
    std::sort(used.begin(), used.end());
    EXPECT_EQ(used, (std::vector<std::string>{"K1", "K9"}));
    const auto stored = storedTutors();
    ASSERT_EQ(stored.size(), 2u);
    std::vector<std::string> kept;
    for (const auto& t : stored[1].taskList) kept.push_back(t.id);
    EXPECT_EQ(kept, (std::vector<std::string>{"K1", "K3"}));
}

// Adding K2 and renaming K1 through the view model refreshes the grid to 2 items but keeps the
// typed name, description and prompt.
TEST_F(TutorEditor, TypedTextSurvivesAChangeOfTheTaskList) {
    openEditor(tutor("U", "Una", {task("K1", "Verbs")}));
    nameField()->setText(QStringLiteral("Una the Bold"));
    editor->tutorDesInput->setText(QStringLiteral("Typed description"));
    editor->tutorPromptInput->setText(QStringLiteral("Typed prompt"));
    TabHomeViewModel::shared()->addTask(task("K2", "Nouns"));
    TabHomeViewModel::shared()->updateTask(task("K1", "Verbs again"));
    settle();
    EXPECT_EQ(editor->taskCollectionView->numberOfItems(0), 2);
    EXPECT_EQ(nameField()->text(), QStringLiteral("Una the Bold"));
    EXPECT_EQ(editor->tutorDesInput->text(), QStringLiteral("Typed description"));
    EXPECT_EQ(editor->tutorPromptInput->text(), QStringLiteral("Typed prompt"));
}

TEST_F(TutorEditor, LeavingDeletingAndSavingADraft) {
    struct Case {
        std::string name;
        std::function<void()> act;
        // A draft uses id N, which the stored list A, U does not hold.
        bool isDraft;  // the tutor under edit is new (not in the list)
        std::vector<std::string> after;
    };
    // Back and discard ask before leaving and store nothing; delete removes U and every usage
    // entry for U; saving a draft puts N first, giving N, A, U.
    const std::vector<Case> cases{
        {"back asks even unchanged; OK leaves and stores nothing",
         [this] {
             tap(editor->baseHeader->backButton);
             EXPECT_TRUE(popupShown(NotificationPopupType::back));
             acceptPopup();
         },
         false, {"A", "U"}},
        {"discard asks; OK leaves and stores nothing",
         [this] {
             nameField()->setText(QStringLiteral("Changed"));
             tap(editor->discardButton);
             EXPECT_TRUE(popupShown(NotificationPopupType::discard));
             acceptPopup();
         },
         false, {"A", "U"}},
        {"delete removes the tutor and its usage",
         [this] {
             tap(editor->baseHeader->deleteButton);
             EXPECT_TRUE(popupShown(NotificationPopupType::delete_));
             acceptPopup();
             for (const auto& e : ModelManagerImpl::shared().historyTaskPublisher.value()) EXPECT_NE(e.tutorId, "U");
         },
         false, {"A"}},
        {"a saved draft goes first", [this] { tap(editor->saveButton); }, true, {"N", "A", "U"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same two tutors and one usage entry for U/K1, so the cases
        // are independent of each other.
        setTutors({tutor("A", "Ada", {task("K9", "Chess")}), tutor("U", "Una", {task("K1", "Verbs")})});
        ModelManagerImpl::shared().recordTaskUsage("U", "K1");
        openEditor(c.isDraft ? tutor("N", "Nova", {task("K5", "Draft task")}) : tutor("U", "Una", {task("K1", "Verbs")}));
        c.act();
        processEventsFor(ui::NavigationController::transitionMs + 100);
        EXPECT_EQ(top(), below.data());
        EXPECT_EQ(idsOf(storedTutors()), c.after);
        EXPECT_EQ(idsOf(publishedTutors()), c.after);
    }
}

TEST_F(TutorEditor, TheTaskButtonsOpenTheInstalledTaskScreens) {
    std::vector<std::string> opened;
    // The editor builds its task screens through these static factories; each records which one
    // ran and returns an empty screen. TearDown resets both.
    TutorEditViewController::makeTaskDragScreen = [&] {
        opened.push_back("reorder");
        return new ui::ViewController();
    };
    TutorEditViewController::makeTaskEditScreen = [&](const std::optional<TaskModel>& t) {
        // The edit factory gets a task for an existing one and an empty optional for a new one.
        opened.push_back(t ? "edit " + t->id : "new");
        return new ui::ViewController();
    };
    openEditor(tutor("U", "Una", {task("K1", "Verbs")}));
    tap(editor->editTaskButton);
    processEventsFor(ui::NavigationController::transitionMs + 100);
    // Returns to the editor without animation so the create button can be tapped next.
    navigation->popViewController(false);
    settle();
    advance(0.4);
    tap(editor->createTaskButton);
    // The edit button opened the reorder screen and the create button opened an empty task editor,
    // in that order.
    EXPECT_EQ(opened, (std::vector<std::string>{"reorder", "new"}));
}

// In the description and prompt, Return inserts nothing and gives up focus, and the edge-swipe pop
// gesture is disabled while the editor is shown.
TEST_F(TutorEditor, ReturnLeavesTheMultiLineFieldsAndTheEdgeSwipeIsOff) {
    openEditor(tutor("U", "Una"));
    EXPECT_FALSE(navigation->isInteractivePopGestureEnabled());
    for (ui::TextView* field : {editor->tutorDesInput.get(), editor->tutorPromptInput.get()}) {
        const QString before = field->text();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        settle();
        EXPECT_EQ(field->text(), before);
        EXPECT_FALSE(field->hasFocus());
    }
}
