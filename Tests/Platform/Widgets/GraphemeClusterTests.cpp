#include "Widgets/Graphemes.h"
#include "Widgets/TextField.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One line of Unicode's grapheme break test: code points with ÷ (break) or × (no break) between them.
struct BreakCase {
    QString text;
    std::vector<int> boundaries;  // UTF-16 offsets of every break after the start
    std::string line;
};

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

void expectBoundaries(const QString& text, const std::vector<int>& boundaries) {
    ASSERT_EQ(ui::graphemes::count(text), int(boundaries.size()));
    for (std::size_t k = 0; k < boundaries.size(); ++k)
        EXPECT_EQ(ui::graphemes::prefix(text, int(k + 1)).size(), boundaries[k]) << "prefix of " << k + 1;
    for (int position = 0; position <= int(text.size()); ++position) {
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

QStringList codePoints(const QString& text) {
    QStringList points;
    for (int i = 0; i < text.size(); ++i) {
        const int width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        points << text.mid(i, width);
        i += width - 1;
    }
    return points;
}

enum class Input { typedOneCodePointAtATime, pasted };

void enter(ui::TextField& field, const QString& text, Input input) {
    if (input == Input::pasted) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keySequence(&field, QKeySequence::Paste);
        return;
    }
    for (const QString& point : codePoints(text))
        QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, point, Qt::NoModifier);
}

}  // namespace

TEST(GraphemeClusters, AgreeWithUnicodesOwnBreakTests) {
    const std::vector<BreakCase> cases = unicodeBreakCases();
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

// A text field whose limit leaves room for one more character takes each sequence whole, typed
// one code point at a time or pasted; one whose limit is reached takes none of it: no half flag,
// and no tail of a refused keycap or family glued onto the character before it.
TEST(GraphemeClusters, ATextFieldAtItsLimitTakesASequenceWholeOrNotAtAll) {
    for (const Input input : {Input::typedOneCodePointAtATime, Input::pasted}) {
        for (const Context& context : contexts()) {
            for (const Sequence& sequence : sequences()) {
                for (const bool fits : {true, false}) {
                    const int limit = context.count + (fits ? 1 : 0);
                    if (limit == 0) continue;  // 0 means no limit
                    SCOPED_TRACE(std::string(sequence.name) + " " + context.name +
                                 (input == Input::pasted ? ", pasted" : ", typed") + (fits ? ", fits" : ", at the limit"));
                    ui::TextField field;
                    field.setMaximumLength(limit);
                    field.show();
                    field.setText(context.text);
                    field.setFocus();
                    field.end(false);
                    enter(field, sequence.text, input);
                    EXPECT_EQ(field.text(), fits ? context.text + sequence.text : context.text)
                        << field.text().toStdString();
                }
            }
        }
    }
}

TEST(GraphemeClusters, ARefusedCharacterDoesNotHoldBackWhatIsTypedAfterIt) {
    ui::TextField field;
    field.setMaximumLength(3);
    field.show();
    field.setText(QStringLiteral("ab"));
    field.setFocus();
    field.end(false);
    enter(field, QString::fromUtf8("👍🏽"), Input::typedOneCodePointAtATime);  // fits
    enter(field, QString::fromUtf8("#"), Input::typedOneCodePointAtATime);     // refused
    EXPECT_EQ(field.text(), QString::fromUtf8("ab👍🏽"));
    // An accent typed elsewhere after a refusal still joins its letter.
    field.setCursorPosition(1);
    enter(field, QString::fromUtf8("\u0301"), Input::typedOneCodePointAtATime);
    EXPECT_EQ(field.text(), QString::fromUtf8("a\u0301b👍🏽"));
    // Taking a character away makes room for a keycap typed in its three parts.
    field.end(false);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClick(&field, Qt::Key_Backspace);
    enter(field, QString::fromUtf8("#️⃣"), Input::typedOneCodePointAtATime);
    EXPECT_EQ(field.text(), QString::fromUtf8("a\u0301b#️⃣"));
}
