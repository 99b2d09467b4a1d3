/*
 * Checks how the editor counts multi-code-point characters in a tutor name against the tutor_name
 * limit. Each case clears the name field, then types the text code point by code point or pastes
 * it, and saves. The field text and the single stored tutor must both match the expected name.
 */
#include "TutorScreenFixture.h"

#include "KeyboardInput.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

class TutorNameCharacters : public TutorScreenFixture {};

// A string of n ASCII letters, used to fill the name up to just below the limit.
QString letters(int n) { return QString(n, QLatin1Char('a')); }

}  // namespace

// A keycap typed in its three parts after a family and a flag is one character against
// tutor_name: it is saved whole when it fits and leaves nothing behind when it does not.
TEST_F(TutorNameCharacters, AKeycapTypedInPartsIsSavedWholeOrNotAtAll) {
    struct Case {
        const char* what;
        std::int64_t limit;
        bool pasted;
        QString typed;
        QString saved;
    };
    // 37 letters plus the family, the flag and the keycap make 40 characters when each of the
    // three counts as one. At limit 40 the whole name fits; at limit 39 the keycap is refused
    // entirely and none of its parts stay.
    const QString name = letters(37) + QString::fromUtf8("👨‍👩‍👧‍👦🇵🇹#️⃣");
    const QString afterEmoji = letters(37) + QString::fromUtf8("😀🇵🇹#️⃣");
    const Case cases[] = {
        {"typed, fits", 40, false, name, name},
        {"pasted, fits", 40, true, name, name},
        {"typed, one short", 39, false, name, letters(37) + QString::fromUtf8("👨‍👩‍👧‍👦🇵🇹")},
        {"typed after a flag that follows an emoji", 40, false, afterEmoji, afterEmoji},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setTutors({tutor("U", "Una")});
        RemoteConfigManagerImpl::shared().limitConfigPublisher.accept(limits(c.limit));
        openEditor(tutor("U", "Una"));
        ui::TextField* field = editor->tutorNameInput->textField;
        field->setFocus();
        // Selecting all and deleting clears the stored "Una" before the input starts.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        if (c.pasted) {
            QGuiApplication::clipboard()->setText(c.typed);
            QTest::keySequence(field, QKeySequence::Paste);
        } else {
            // Sends one code point at a time, so the keycap arrives in parts and must be joined
            // before it is counted.
            keyboard::typeCodePoints(field, c.typed);
        }
        settle();
        EXPECT_EQ(field->text(), c.saved) << field->text().toStdString();
        tap(editor->saveButton);
        // Waits in real time until the single stored tutor carries the expected name, and reports
        // what was stored if not.
        EXPECT_TRUE(waitUntil([&] { return storedTutors().size() == 1 && storedTutors()[0].name == c.saved.toStdString(); }))
            << (storedTutors().empty() ? std::string("no tutor stored") : storedTutors()[0].name);
    }
}
