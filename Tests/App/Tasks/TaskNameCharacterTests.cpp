#include "TasksFixture.h"

#include "KeyboardInput.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

class TaskNameCharacters : public TasksFixture {};

QString letters(int n) { return QString(n, QLatin1Char('a')); }

// Each code point as its own key press, as an input method may deliver an emoji's parts.
void typeCodePoints(QWidget* field, const QString& text) {
    keyboard::typeCodePoints(field, text);
    QCoreApplication::processEvents();
}

}  // namespace

// A flag after an emoji, a family and a keycap each count as one character against task_name;
// what does not fit is refused whole, and what was taken is saved as it was typed.
TEST_F(TaskNameCharacters, EmojiSequencesCountAsOneAndAreSavedWhole) {
    struct Case {
        const char* what;
        QString name;
        std::int64_t limit;
        bool pasted;
        QString kept;
    };
    const QString flagAfterEmoji = letters(38) + QString::fromUtf8("😀🇵🇹");
    const QString keycapLast = letters(37) + QString::fromUtf8("👨‍👩‍👧‍👦🇵🇹#️⃣");
    const Case cases[] = {
        {"flag after an emoji, pasted at the limit", flagAfterEmoji, 40, true, flagAfterEmoji},
        {"flag after an emoji, typed at the limit", flagAfterEmoji, 40, false, flagAfterEmoji},
        {"flag after an emoji, pasted past the limit", flagAfterEmoji, 39, true, QString()},
        {"flag after an emoji, typed past the limit", flagAfterEmoji, 39, false, letters(38) + QString::fromUtf8("😀")},
        {"keycap last, typed at the limit", keycapLast, 40, false, keycapLast},
        {"keycap last, typed past the limit", keycapLast, 39, false, letters(37) + QString::fromUtf8("👨‍👩‍👧‍👦🇵🇹")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        working().accept(tutor.taskList);
        LimitConfigModel limit = limits().value();
        limit.task_name = c.limit;
        limits().accept(limit);
        auto* editor = show(new TaskEditViewController());
        ui::TextField* field = editor->taskNameInput->textField.get();
        editor->taskDesInput->textField->setText(QStringLiteral("Desc"));
        editor->taskPromptInput->setText(QStringLiteral("Prompt"));
        field->setFocus();
        if (c.pasted) {
            QGuiApplication::clipboard()->setText(c.name);
            QTest::keySequence(field, QKeySequence::Paste);
        } else {
            typeCodePoints(field, c.name);
        }
        settle();
        EXPECT_EQ(field->text(), c.kept) << field->text().toStdString();
        if (c.kept.isEmpty()) continue;
        click(editor->saveButton);
        waitForTransitions();
        ASSERT_EQ(working().value().size(), 4u);
        EXPECT_EQ(working().value().back().name, c.kept.toStdString());
    }
}
