/*
 * Checks the character splitting in ui::graphemes against Unicode's grapheme break test file and
 * against hand-picked emoji sequences. It also checks that single-line and multi-line inputs with
 * a maximum length take such characters whole or not at all. expectBoundaries turns a list of
 * break offsets into checks of count, prefix and boundaryAtOrBefore. Sequences and contexts are
 * crossed so each sequence is tried after each kind of text, and LimitedInput drives both input
 * kinds through the same setText and enter calls.
 */
#include "KeyboardInput.h"

#include "Widgets/Graphemes.h"
#include "Widgets/TextField.h"
#include "Widgets/TextView.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// One line of Unicode's grapheme break test: code points with ÷ (break) or × (no break) between them.
struct BreakCase {
    QString text;
    std::vector<int> boundaries;  // UTF-16 offsets of every break after the start
    // The rule text without its comment, shown by SCOPED_TRACE when a case fails.
    std::string line;
};

// Returns no cases when the file cannot be opened, which the test using it reports. Each hex token
// becomes one code point appended as UTF-16, and each ÷ after the first code point records the
// current length. So "÷ 0061 × 0062 ÷ 0063 ÷" gives a three-unit text with boundaries {2, 3}.
std::vector<BreakCase> unicodeBreakCases() {
    std::vector<BreakCase> cases;
    QFile file(QStringLiteral("/usr/share/unicode/auxiliary/GraphemeBreakTest.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return cases;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        const QString rule = line.section(QLatin1Char('#'), 0, 0).trimmed();
        if (rule.isEmpty()) continue;
        BreakCase c;
        c.line = rule.toStdString();
        for (const QString& token : rule.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            if (token == QStringLiteral("÷")) {
                // The leading ÷ is skipped, so a break at offset 0 is never listed.
                if (!c.text.isEmpty()) c.boundaries.push_back(int(c.text.size()));
            } else if (token != QStringLiteral("×")) {
                const char32_t codePoint = token.toUInt(nullptr, 16);
                c.text += QString::fromUcs4(&codePoint, 1);
            }
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

// Every boundary ends one character, the last being the end of the text. So their number is the
// count, and the k-th boundary is the length of prefix(text, k). For every position, including the
// end, boundaryAtOrBefore must give the greatest boundary not past it, or 0 before the first. With
// {1, 3} in a text of length 3, positions 0, 1, 2 and 3 give 0, 1, 1 and 3.
void expectBoundaries(const QString& text, const std::vector<int>& boundaries) {
    ASSERT_EQ(ui::graphemes::count(text), int(boundaries.size()));
    for (std::size_t k = 0; k < boundaries.size(); ++k)
        EXPECT_EQ(ui::graphemes::prefix(text, int(k + 1)).size(), boundaries[k]) << "prefix of " << k + 1;
    for (int position = 0; position <= int(text.size()); ++position) {
        // upper_bound finds the first boundary past the position, and the one before it is the
        // answer.
        const auto after = std::upper_bound(boundaries.begin(), boundaries.end(), position);
        const int expected = after == boundaries.begin() ? 0 : *(after - 1);
        EXPECT_EQ(ui::graphemes::boundaryAtOrBefore(text, position), expected) << "at " << position;
    }
}

struct Sequence {
    const char* name;
    QString text;
};

// Sequences a person sees as one character.
const std::vector<Sequence>& sequences() {
    static const std::vector<Sequence> list = {
        {"flag", QString::fromUtf8("🇵🇹")},
        {"keycap", QString::fromUtf8("#️⃣")},
        {"family", QString::fromUtf8("👨‍👩‍👧‍👦")},
        {"skin tone", QString::fromUtf8("👍🏽")},
        {"tag sequence", QString::fromUtf8("🏴󠁧󠁢󠁥󠁮󠁧󠁿")},
        {"emoji + VS16", QString::fromUtf8("❤️")},
        {"combining accent", QString::fromUtf8("e\u0301")},
    };
    return list;
}

// count is how many characters text holds, and it sets the limit in the limited-input test.
struct Context {
    const char* name;
    QString text;
    int count;
};

// What may stand before such a sequence.
const std::vector<Context>& contexts() {
    static const std::vector<Context> list = {
        {"at the start", QString(), 0},
        {"after letters", QStringLiteral("ab"), 2},
        {"after an emoji", QString::fromUtf8("😀"), 1},
        {"after a keycap", QString::fromUtf8("#️⃣"), 1},
        {"after a family", QString::fromUtf8("👨‍👩‍👧‍👦"), 1},
        {"after a skin tone", QString::fromUtf8("👍🏽"), 1},
        {"in a row of flags", QString::fromUtf8("🇫🇷🇩🇪"), 2},
    };
    return list;
}

enum class Input { typedOneCodePointAtATime, pasted };

// A single-line or a multi-line text input with a limit, driven alike: text set from code with
// the caret at its end, then text typed or pasted as a person would.
class LimitedInput {
public:
    enum Kind { singleLine, multiLine };
    static constexpr Kind kinds[] = {singleLine, multiLine};
    static const char* name(Kind kind) { return kind == singleLine ? "text field" : "text view"; }

    LimitedInput(Kind kind, int limit) {
        if (kind == singleLine) {
            line = std::make_unique<ui::TextField>();
            line->setMaximumLength(limit);
        } else {
            view = std::make_unique<ui::TextView>();
            view->setMaximumLength(limit);
        }
        widget()->show();
        widget()->setFocus();
    }
    QWidget* widget() const { return line ? static_cast<QWidget*>(line.get()) : view.get(); }
    QString text() const { return line ? line->text() : view->text(); }
    // The caret goes to the end without selecting, so whatever enter adds is appended.
    void setText(const QString& text) {
        if (line) {
            line->setText(text);
            line->end(false);
        } else {
            view->setText(text);
            view->moveCursor(QTextCursor::End);
        }
    }
    void moveCaret(int position) {
        if (line) return line->setCursorPosition(position);
        QTextCursor cursor = view->textCursor();
        cursor.setPosition(position);
        view->setTextCursor(cursor);
    }
    // Paste puts the text on the clipboard and sends the platform Paste shortcut, so it arrives as
    // one insertion. Otherwise the text is handed to keyboard::typeCodePoints.
    void enter(const QString& text, Input input) {
        if (input == Input::pasted) {
            QGuiApplication::clipboard()->setText(text);
            QTest::keySequence(widget(), QKeySequence::Paste);
            return;
        }
        keyboard::typeCodePoints(widget(), text);
    }

private:
    std::unique_ptr<ui::TextField> line;
    std::unique_ptr<ui::TextView> view;
};

}  // namespace

TEST(GraphemeClusters, AgreeWithUnicodesOwnBreakTests) {
    const std::vector<BreakCase> cases = unicodeBreakCases();
    // Fails with a clear message when the file is absent, since an empty list would pass with
    // nothing checked.
    ASSERT_GT(cases.size(), 500u) << "GraphemeBreakTest.txt (unicode-data) is missing";
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.line);
        expectBoundaries(c.text, c.boundaries);
    }
}

TEST(GraphemeClusters, EachSequenceIsOneCharacterWhateverStandsBeforeIt) {
    const QString after = QStringLiteral("z");
    for (const Context& context : contexts()) {
        for (const Sequence& sequence : sequences()) {
            SCOPED_TRACE(std::string(sequence.name) + " " + context.name);
            const QString text = context.text + sequence.text + after;
            std::vector<int> boundaries;
            // Boundaries inside the context come from the splitter itself. Then come one boundary
            // after the whole sequence and one after z. For "ab" and the flag this gives {1, 2, 6,
            // 7}, since the flag's two regional indicators take four UTF-16 units.
            for (int k = 1; k <= context.count; ++k) boundaries.push_back(int(ui::graphemes::prefix(context.text, k).size()));
            boundaries.push_back(int(context.text.size() + sequence.text.size()));
            boundaries.push_back(int(text.size()));
            expectBoundaries(text, boundaries);
        }
    }
}

TEST(GraphemeClusters, RegionalIndicatorsPairFromTheFirstAfterAnythingElse) {
    struct Case {
        QString text;
        int count;
        QString firstTwo;
    };
    // Indicators pair from the first one after other text. An emoji, a flag and a lone indicator
    // make three characters, and five indicators in a row make two flags and a lone one.
    const Case cases[] = {
        {QString::fromUtf8("😀🇵🇹"), 2, QString::fromUtf8("😀🇵🇹")},
        {QString::fromUtf8("a🇵🇹"), 2, QString::fromUtf8("a🇵🇹")},
        {QString::fromUtf8("😀🇵🇹🇫🇷"), 3, QString::fromUtf8("😀🇵🇹")},
        {QString::fromUtf8("😀🇵🇹🇫"), 3, QString::fromUtf8("😀🇵🇹")},
        {QString::fromUtf8("🇵🇹🇫🇷🇩"), 3, QString::fromUtf8("🇵🇹🇫🇷")},
        {QString::fromUtf8("#️⃣🇵🇹🇫🇷"), 3, QString::fromUtf8("#️⃣🇵🇹")},
        {QString::fromUtf8("👨‍👩‍👧‍👦🇵🇹#️⃣"), 3, QString::fromUtf8("👨‍👩‍👧‍👦🇵🇹")},
        {QString::fromUtf8("🇵"), 1, QString::fromUtf8("🇵")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ui::graphemes::count(c.text), c.count);
        EXPECT_EQ(ui::graphemes::prefix(c.text, 2), c.firstTwo);
    }
}

// A text input whose limit leaves room for one more character takes each sequence whole, typed
// one code point at a time or pasted; one whose limit is reached takes none of it: no half flag,
// and no tail of a refused keycap or family glued onto the character before it. Single-line and
// multi-line inputs hold the same rule.
TEST(GraphemeClusters, ALimitedInputAtItsLimitTakesASequenceWholeOrNotAtAll) {
    for (const LimitedInput::Kind kind : LimitedInput::kinds) {
        for (const Input input : {Input::typedOneCodePointAtATime, Input::pasted}) {
            for (const Context& context : contexts()) {
                for (const Sequence& sequence : sequences()) {
                    for (const bool fits : {true, false}) {
                        // One more than the context's count leaves room for exactly one character,
                        // and equal to it leaves none. After "ab" the limits are 3 and 2.
                        const int limit = context.count + (fits ? 1 : 0);
                        if (limit == 0) continue;  // 0 means no limit
                        SCOPED_TRACE(std::string(LimitedInput::name(kind)) + ": " + sequence.name + " " + context.name +
                                     (input == Input::pasted ? ", pasted" : ", typed") + (fits ? ", fits" : ", at the limit"));
                        // A fresh input for each case, so no earlier text or refusal carries over.
                        LimitedInput field(kind, limit);
                        field.setText(context.text);
                        field.enter(sequence.text, input);
                        EXPECT_EQ(field.text(), fits ? context.text + sequence.text : context.text) << field.text().toStdString();
                    }
                }
            }
        }
    }
}

TEST(GraphemeClusters, ARefusedCharacterDoesNotHoldBackWhatIsTypedAfterIt) {
    for (const LimitedInput::Kind kind : LimitedInput::kinds) {
        SCOPED_TRACE(LimitedInput::name(kind));
        // With limit 3, "ab" and the skin-toned sign make three characters, so the # typed after
        // it is refused.
        LimitedInput field(kind, 3);
        field.setText(QStringLiteral("ab"));
        field.enter(QString::fromUtf8("👍🏽"), Input::typedOneCodePointAtATime);  // fits
        field.enter(QString::fromUtf8("#"), Input::typedOneCodePointAtATime);     // refused
        EXPECT_EQ(field.text(), QString::fromUtf8("ab👍🏽"));
        // An accent typed elsewhere after a refusal still joins its letter.
        field.moveCaret(1);
        // The accent joins a rather than making a fourth character, so it is taken even at the
        // limit.
        field.enter(QString::fromUtf8("\u0301"), Input::typedOneCodePointAtATime);
        EXPECT_EQ(field.text(), QString::fromUtf8("a\u0301b👍🏽"));
        // Taking a character away makes room for a keycap typed in its three parts.
        field.moveCaret(int(field.text().size()));
        // The expected text below shows these two presses take away the toned sign. That leaves
        // two characters and room for the keycap as the third.
        QTest::keyClick(field.widget(), Qt::Key_Backspace);
        QTest::keyClick(field.widget(), Qt::Key_Backspace);
        field.enter(QString::fromUtf8("#️⃣"), Input::typedOneCodePointAtATime);
        EXPECT_EQ(field.text(), QString::fromUtf8("a\u0301b#️⃣"));
    }
}

// A limit in characters also bounds the text: one letter with marks enough for any script
// or emoji fits, a letter with marks without end does not, typed or pasted.
TEST(GraphemeClusters, ALimitedInputTakesNoCharacterWithoutEnd) {
    const QString mark = QString::fromUtf8("\u0301");
    // The most code points one character may hold, and 3000 marks go far past it.
    const int most = ui::graphemes::maxCodePointsPerCharacter;
    for (const LimitedInput::Kind kind : LimitedInput::kinds) {
        for (const Input input : {Input::typedOneCodePointAtATime, Input::pasted}) {
            SCOPED_TRACE(std::string(LimitedInput::name(kind)) + (input == Input::pasted ? ", pasted" : ", typed"));
            LimitedInput field(kind, 5);
            field.setText(QStringLiteral("ab"));
            // Limit 5 after "ab", then a c with 3000 marks. Pasted, it is refused whole. Typed, c
            // and then marks are taken until the character holds most code points.
            field.enter(QStringLiteral("c") + mark.repeated(3000), input);
            if (input == Input::pasted) {
                EXPECT_EQ(field.text(), QStringLiteral("ab")) << "refused whole";
            } else {
                EXPECT_EQ(field.text(), QStringLiteral("abc") + mark.repeated(most - 1)) << "marks stop at the most a character holds";
            }
            // The bound is on each character: what is left of the limit still takes characters.
            field.enter(QString::fromUtf8("d👨‍👩‍👧‍👦"), input);
            EXPECT_TRUE(field.text().endsWith(QString::fromUtf8("d👨‍👩‍👧‍👦"))) << field.text().toStdString();
        }
    }
}

TEST(GraphemeClusters, LimitsCountCharactersAndBoundEachOne) {
    const QString mark = QString::fromUtf8("\u0301");
    const int most = ui::graphemes::maxCodePointsPerCharacter;
    struct Case {
        const char* name;
        QString text;
        int limit;
        bool fits;
    };
    // With limit 0 the empty text fits and one letter does not. "at the limit" is a, b, a family
    // and a flag, which makes four. The 3000-mark letter is one character, far under 1000, and
    // fails on its own length alone.
    const Case cases[] = {
        {"empty, no room", QString(), 0, true},
        {"one letter, no room", QStringLiteral("a"), 0, false},
        {"at the limit", QString::fromUtf8("ab👨‍👩‍👧‍👦🇵🇹"), 4, true},
        {"one past it", QString::fromUtf8("ab👨‍👩‍👧‍👦🇵🇹c"), 4, false},
        {"a letter with the most marks", QStringLiteral("a") + mark.repeated(most - 1), 1, true},
        {"a letter with one mark more", QStringLiteral("a") + mark.repeated(most), 1, false},
        {"a letter with 3000 marks under a large limit", QStringLiteral("a") + mark.repeated(3000), 1000, false},
        {"a kiss with skin tones", QString::fromUtf8("👩🏻‍❤️‍💋‍👨🏼"), 1, true},
        {"a tag-sequence flag", QString::fromUtf8("🏴󠁧󠁢󠁥󠁮󠁧󠁿"), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::graphemes::fitsLimit(c.text, c.limit), c.fits);
    }
    // A text already past the limit may shrink, not grow.
    const QString stored = QStringLiteral("a") + mark.repeated(100) + QStringLiteral("bc");
    EXPECT_TRUE(ui::graphemes::allowsChange(stored, stored.left(stored.size() - 1), 2));
    EXPECT_FALSE(ui::graphemes::allowsChange(stored, stored + mark, 5));
    EXPECT_FALSE(ui::graphemes::allowsChange(stored, stored + QStringLiteral("d"), 5));
}

// Without ICU's character iterator, Qt's own splitting still keeps what a person sees as one
// character whole, where code points alone would split it.
TEST(GraphemeClusters, WithoutIcuFlagsFamiliesAndKeycapsStayWhole) {
    // Kept for the whole test body, so every check below runs while it exists.
    const ui::graphemes::SplitWithoutIcu withoutIcu;
    for (const Sequence& sequence : sequences()) {
        SCOPED_TRACE(sequence.name);
        const QString text = QStringLiteral("ab") + sequence.text + QStringLiteral("z");
        // a and b count one each, then the sequence whole, then z: {1, 2, 2 + its length, the full
        // length}.
        expectBoundaries(text, {1, 2, int(2 + sequence.text.size()), int(text.size())});
    }
    EXPECT_EQ(ui::graphemes::count(QString::fromUtf8("🇵🇹🇫🇷")), 2);
    // Limit 2 after "a", so the family typed part by part must land whole as the second character.
    LimitedInput field(LimitedInput::singleLine, 2);
    field.setText(QStringLiteral("a"));
    field.enter(QString::fromUtf8("👨‍👩‍👧‍👦"), Input::typedOneCodePointAtATime);
    EXPECT_EQ(field.text(), QString::fromUtf8("a👨‍👩‍👧‍👦"));
}
