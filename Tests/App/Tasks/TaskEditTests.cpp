/*
 * Drives the task editor through the tasks fixture. Each test builds a TaskEditViewController,
 * either for a new task (no model) or for one of the tutor's three tasks, and pushes it with show.
 * It then acts through clicks, key events or direct calls. Afterwards it reads the working-list
 * relay, the stored tutor and the navigation stack. Save, delete, back and discard only ever touch
 * the working list, so the stored tutor keeps A1, B2, C3. Emoji picks go through a picker the
 * editor presents and that closes itself, and the chosen skin tone is read from and written to
 * UserDefaultService.
 */
#include "TasksFixture.h"

#include "Emoji/EmojiChoicePopup.h"
#include "Emoji/EmojiGridView.h"
#include "Emoji/EmojiRoundButton.h"
#include "Emoji/EmojiSearchField.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// The model is assigned before show pushes the editor, so it is in place when the editor first
// appears. std::nullopt means a new task: the tests expect no delete button for it and a freshly
// generated id when it is saved.
TaskEditViewController* editorFor(std::optional<TaskModel> task) {
    auto* editor = new TaskEditViewController();
    editor->taskModel = std::move(task);
    return editor;
}

// The QStringList holds a single element, so the whole string reaches the field as one key event
// carrying Qt::Key_unknown and the text. A family emoji of several code points therefore arrives
// in one piece.
void type(QWidget* field, const QString& text) {
    for (const QString& piece : QStringList{text})
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, piece, Qt::NoModifier);
    QCoreApplication::processEvents();
}

// Polls until the presented controller is a picker. If the wait ends without one, the second cast
// yields null, which callers check with ASSERT_NE.
EmojiPickerViewController* presentedPicker(TaskEditViewController* editor) {
    waitUntil([&] { return qobject_cast<EmojiPickerViewController*>(editor->presentedViewController()) != nullptr; });
    return qobject_cast<EmojiPickerViewController*>(editor->presentedViewController());
}

}  // namespace

class TaskEditor : public TasksFixture {
protected:
    // setText bypasses key handling, so text longer than a limit still lands here. The limit test
    // relies on the same thing for its over-long starting texts.
    void fill(TaskEditViewController* editor, const QString& name, const QString& description, const QString& prompt) {
        editor->taskNameInput->textField->setText(name);
        editor->taskDesInput->textField->setText(description);
        editor->taskPromptInput->setText(prompt);
    }
    // Confirms whatever the notification popup asked, then waits out the pop that a confirmed
    // back, discard or delete starts.
    void accept(TaskEditViewController* editor) {
        click(editor->notificationPopup->acceptButton);
        waitForTransitions();
    }
};

TEST_F(TaskEditor, SavingANewTaskAppendsItWithANewIdAndTheEmojiTheButtonShowed) {
    auto* editor = show(editorFor(std::nullopt));
    // A new task has nothing to delete, so the header's delete button stays hidden.
    EXPECT_FALSE(editor->baseHeader->deleteButton->isVisibleTo(editor));
    EXPECT_EQ(editor->baseHeader->leadingLabel->text(), QStringLiteral("Tasks"));
    // The button shows what a save without a pick stores.
    EXPECT_EQ(editor->selectTaskIconButton->iconLabel->text(), QStringLiteral("🙂"));
    screenshot(QStringLiteral("task-editor-new"));
    fill(editor, QStringLiteral("Quiz"), QStringLiteral("Asks"), QStringLiteral("Ask me three questions"));
    click(editor->saveButton);
    waitForTransitions();
    // Three fixture tasks plus the new one: the new task is appended at the end and the others
    // keep their order.
    const auto tasks = working().value();
    ASSERT_EQ(tasks.size(), 4u);
    EXPECT_EQ(ids(std::vector<TaskModel>(tasks.begin(), tasks.begin() + 3)), (std::vector<std::string>{"A1", "B2", "C3"}));
    const TaskModel& added = tasks.back();
    // The id must be uppercase hex in 8-4-4-4-12 groups; lowercase digits would fail the match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(QString::fromStdString(added.id)).hasMatch());
    EXPECT_EQ(added.name, "Quiz");
    EXPECT_EQ(added.description, "Asks");
    EXPECT_EQ(added.prompt, "Ask me three questions");
    EXPECT_EQ(added.avatar, "🙂");
    // After the save the root is on top again, so the editor was popped.
    EXPECT_EQ(nav->topViewController(), nav->viewControllers().front());  // the editor left
    // Saving writes only to the working relay; the stored tutor still has its three original ids.
    EXPECT_EQ(storedIds(), (std::vector<std::string>{"A1", "B2", "C3"}));
}

TEST_F(TaskEditor, SavingAnExistingTaskReplacesItInPlaceAndKeepsItsEmoji) {
    // Index 1 is B2, named Beta with the bee avatar; only its name is changed before saving.
    auto* editor = show(editorFor(tutor.taskList[1]));
    EXPECT_TRUE(editor->baseHeader->deleteButton->isVisibleTo(editor));
    screenshot(QStringLiteral("task-editor-existing"));
    editor->taskNameInput->textField->setText(QStringLiteral("Bees"));
    click(editor->saveButton);
    waitForTransitions();
    const auto tasks = working().value();
    EXPECT_EQ(ids(tasks), (std::vector<std::string>{"A1", "B2", "C3"}));
    EXPECT_EQ(tasks[1].name, "Bees");
    // No pick was made, so the avatar and the prompt carry over from the model unchanged.
    EXPECT_EQ(tasks[1].avatar, "🐝");
    EXPECT_EQ(tasks[1].prompt, "Beta prompt");
}

TEST_F(TaskEditor, APickedTonedEmojiIsStoredWholeAndTheToneIsKeptForTheNextPicker) {
    // The stored tone 5 must come up as EmojiSkinTone::dark in the picker. Setting mediumLight
    // below writes 2 straight back to the defaults.
    UserDefaultService::shared().setEmojiSkinTone(5);
    auto* editor = show(editorFor(tutor.taskList[0]));
    click(editor->selectTaskIconButton);
    EmojiPickerViewController* picker = presentedPicker(editor);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->skinTone(), EmojiSkinTone::dark);
    EXPECT_TRUE(picker->searchField->isVisibleTo(picker));
    EXPECT_TRUE(picker->closeButton->isVisibleTo(picker));
    // This picker shows search and close but not the random and reset buttons.
    EXPECT_FALSE(picker->randomButton->isVisibleTo(picker));
    EXPECT_FALSE(picker->resetButton->isVisibleTo(picker));
    screenshot(QStringLiteral("task-editor-picker"));

    picker->setSkinTone(EmojiSkinTone::mediumLight);
    EXPECT_EQ(UserDefaultService::shared().emojiSkinTone(), 2);
    picker->searchField->setText(QStringLiteral("waving"));
    // The search for waving must narrow the grid to exactly one section, so cell (0,0) below is
    // the waving hand.
    ASSERT_EQ(picker->grid->sections().size(), 1u);
    // The QPointer becomes null once the picker object is destroyed, which is how the wait below
    // sees it close.
    QPointer<EmojiPickerViewController> open = picker;
    click(picker->grid->viewport(), picker->grid->cellRect({0, 0}).center());
    ASSERT_TRUE(waitUntil([&] { return !open; }));  // the picker closes after a pick
    // The pick keeps the medium-light tone modifier, and both the editor's avatar and the button
    // label hold the full toned sequence.
    EXPECT_EQ(editor->avatar, QStringLiteral("👋🏼"));
    EXPECT_EQ(editor->selectTaskIconButton->iconLabel->text(), QStringLiteral("👋🏼"));

    // A second opening starts on the kept tone, and the last pick wins.
    click(editor->selectTaskIconButton);
    picker = presentedPicker(editor);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->skinTone(), EmojiSkinTone::mediumLight);
    // search and pick are called directly here rather than by typing and clicking, so the editor
    // must accept picks from either path.
    picker->search(QStringLiteral("family man woman girl boy"));
    ASSERT_FALSE(picker->grid->sections().empty());
    picker->pick(*picker->grid->sections()[0].emoji[0]);
    waitUntil([&] { return editor->presentedViewController() == nullptr; });
    click(editor->saveButton);
    waitForTransitions();
    // The family ZWJ sequence is stored whole and replaces the earlier waving hand.
    EXPECT_EQ(working().value()[0].avatar, "👨‍👩‍👧‍👦");
}

TEST_F(TaskEditor, SaveNeedsEveryTextButTakesSpacesAndOkOnTheWarningOnlyClosesIt) {
    struct Case {
        const char* name;
        const char* description;
        const char* prompt;
        bool saves;
    };
    // The first case holds only spaces and still saves, so the check is for empty text, not for
    // blank text.
    const Case cases[] = {
        {" ", "  ", "   ", true},
        {"Name", "", "Prompt", false},
        {"", "Desc", "Prompt", false},
        {"Name", "Desc", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.name + "|" + c.description + "|" + c.prompt + "]");
        // The relay is reset each round because a saving case appends a fourth task.
        working().accept(tutor.taskList);
        auto* editor = show(editorFor(std::nullopt));
        fill(editor, QString::fromUtf8(c.name), QString::fromUtf8(c.description), QString::fromUtf8(c.prompt));
        click(editor->saveButton);
        waitForTransitions();
        // A case that saves grows the list from 3 to 4; a refused case leaves it at 3.
        EXPECT_EQ(working().value().size(), c.saves ? 4u : 3u);
        if (c.saves) {
            EXPECT_EQ(working().value().back().name, c.name);  // nothing trimmed
            continue;
        }
        // A refused save shows the popup in its validate mode instead of leaving the screen.
        EXPECT_TRUE(editor->notificationPopup->isVisible());
        EXPECT_EQ(editor->typePopup, NotificationPopupType::validate);
        EXPECT_EQ(editor->notificationPopup->subtitleLabel->text(), QStringLiteral("Please fill all required information."));
        // OK on the validate warning only hides it: the editor stays on top and the typed name is
        // untouched.
        accept(editor);
        EXPECT_FALSE(editor->notificationPopup->isVisible());
        EXPECT_EQ(nav->topViewController(), editor);
        EXPECT_EQ(editor->taskNameInput->textField->text(), QString::fromUtf8(c.name));
    }
}

// The name follows task_name and the description tutor_des, counted in user-perceived
// characters at the limit in force when the key is pressed; a refused change is refused whole.
TEST_F(TaskEditor, TheLimitVetoCountsWhatAPersonSeesAsOneCharacter) {
    enum class Act { type, paste, backspace };
    struct Case {
        const char* what;
        bool nameField;
        std::int64_t limit;
        const char* start;
        Act act;
        const char* input;
        const char* result;
    };
    // Worked counts at limit 5: "abcd" plus the family makes 5 and is kept. "abcd" plus two flags
    // makes 6 and is refused whole. Backspace from 7 to 6 is still over 5, so it is refused; from
    // 6 to 5 it goes through. A limit of 0 refuses every key.
    const Case cases[] = {
        {"fifth letter", true, 5, "abcd", Act::type, "e", "abcde"},
        {"sixth letter", true, 5, "abcde", Act::type, "f", "abcde"},
        {"family (ZWJ) is one", true, 5, "abcd", Act::type, "👨‍👩‍👧‍👦", "abcd👨‍👩‍👧‍👦"},
        {"toned ZWJ is one", true, 5, "abcd", Act::type, "🧑🏽‍💻", "abcd🧑🏽‍💻"},
        {"flag is one", true, 5, "abcd", Act::type, "🇯🇵", "abcd🇯🇵"},
        {"two flags are two", true, 5, "abcd", Act::paste, "🇯🇵🇫🇷", "abcd"},
        {"keycap is one", true, 5, "abcd", Act::type, "#️⃣", "abcd#️⃣"},
        {"paste refused whole", true, 5, "abc", Act::paste, "xyz", "abc"},
        {"paste that fits", true, 5, "abc", Act::paste, "xy", "abcxy"},
        {"deleting while still too long", true, 5, "abcdefg", Act::backspace, "", "abcdefg"},
        {"deleting to the limit", true, 5, "abcdef", Act::backspace, "", "abcde"},
        {"limits not loaded yet", true, 0, "", Act::type, "a", ""},
        {"description: sixth fits", false, 6, "abcde", Act::type, "🇫🇷", "abcde🇫🇷"},
        {"description: seventh refused", false, 6, "abcdef", Act::type, "g", "abcdef"},
    };
    auto* editor = show(editorFor(std::nullopt));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The current limits are read, changed in one field and pushed back, so each case sets
        // only the limit it tests.
        LimitConfigModel limit = limits().value();
        (c.nameField ? limit.task_name : limit.tutor_des) = c.limit;
        limits().accept(limit);
        ui::TextField* field = c.nameField ? editor->taskNameInput->textField.get() : editor->taskDesInput->textField.get();
        field->setText(QString::fromUtf8(c.start));
        field->setFocus();
        // Moves the cursor to the end without selecting, so the typed or pasted input appends to
        // the start text.
        field->end(false);
        switch (c.act) {
            case Act::type: type(field, QString::fromUtf8(c.input)); break;
            case Act::paste:
                // The paste goes through the system clipboard and the Paste shortcut, so the
                // field's paste path is the one checked.
                QGuiApplication::clipboard()->setText(QString::fromUtf8(c.input));
                QTest::keySequence(field, QKeySequence::Paste);
                break;
            case Act::backspace: QTest::keyClick(field, Qt::Key_Backspace); break;
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(field->text(), QString::fromUtf8(c.result));
    }
}

TEST_F(TaskEditor, BackAndDiscardAskThenLeaveWithoutTouchingTheList) {
    struct Case {
        const char* what;
        bool viaBack;
        bool ok;
    };
    // Two ways to leave the screen (back and discard) and both answers to the back prompt; each
    // case builds a new editor.
    for (const Case& c : {Case{"back, cancel", true, false}, Case{"back, OK", true, true}, Case{"discard, OK", false, true}}) {
        SCOPED_TRACE(c.what);
        auto* editor = show(editorFor(std::nullopt));
        editor->taskNameInput->textField->setText(QStringLiteral("Draft"));
        // The casts give both branches of the conditional the same QWidget* type.
        click(c.viaBack ? static_cast<QWidget*>(editor->baseHeader->backButton) : static_cast<QWidget*>(editor->discardButton));
        ASSERT_TRUE(editor->notificationPopup->isVisible());
        // The popup records which way the user tried to leave.
        EXPECT_EQ(editor->typePopup, c.viaBack ? NotificationPopupType::back : NotificationPopupType::discard);
        if (c.ok) {
            accept(editor);
            EXPECT_NE(nav->topViewController(), editor);
        } else {
            click(editor->notificationPopup->cancelButton);
            EXPECT_FALSE(editor->notificationPopup->isVisible());
            EXPECT_EQ(nav->topViewController(), editor);
        }
        // Whether the editor left or stayed, the draft name never reaches the working list.
        EXPECT_EQ(ids(working().value()), (std::vector<std::string>{"A1", "B2", "C3"}));
    }
}

TEST_F(TaskEditor, DeleteTakesTheTaskOutOfTheWorkingListAtOnce) {
    std::vector<std::size_t> sizes;
    rx::DisposeBag bag;
    // The relay sends its current value on subscribe, which gives the first entry of 3. The delete
    // adds exactly one more emission, the entry of 2.
    working().asObservable().subscribe([&](const std::vector<TaskModel>& tasks) { sizes.push_back(tasks.size()); }).disposedBy(bag);
    auto* editor = show(editorFor(tutor.taskList[2]));
    click(editor->baseHeader->deleteButton);
    // Delete asks for confirmation first; the task goes only after the accept below.
    EXPECT_EQ(editor->notificationPopup->subtitleLabel->text(), QStringLiteral("Do you really want to delete this?"));
    accept(editor);
    EXPECT_EQ(ids(working().value()), (std::vector<std::string>{"A1", "B2"}));
    EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 2}));
    // The removal is in the working list alone; storage still lists C3.
    EXPECT_EQ(storedIds(), (std::vector<std::string>{"A1", "B2", "C3"}));
}

TEST_F(TaskEditor, ReturnInThePromptEndsEditingAndInsertsNothing) {
    auto* editor = show(editorFor(tutor.taskList[0]));
    ui::TextView* prompt = editor->taskPromptInput;
    prompt->setFocus();
    prompt->moveCursor(QTextCursor::End);
    // Return in the prompt view is taken as end of editing rather than as a newline.
    QTest::keyClick(prompt, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt->text(), QStringLiteral("Alpha prompt"));
    EXPECT_FALSE(prompt->hasFocus());
    // The navigation's interactive pop gesture is still off after editing ends.
    EXPECT_FALSE(nav->isInteractivePopGestureEnabled());
}
