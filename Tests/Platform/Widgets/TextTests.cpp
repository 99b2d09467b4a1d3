/*
 * Exercises the text widgets through real Qt events: grapheme counting, the diff that turns a
 * whole new text into one replaced range, plain and wrapped label text with hit testing, and how
 * TextField and TextView pass typed and input-method text through the owner's veto and a length
 * limit. Each test drives a widget with QTest or hand-built events and reads back its text, its
 * size or the calls the veto received. Limits count graphemes rather than UTF-16 units, and they
 * hold only for user input, never for setText.
 */
#include "Widgets/Graphemes.h"
#include "Widgets/Label.h"
#include "Widgets/TextEditing.h"
#include "Widgets/TextField.h"
#include "Widgets/TextView.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Sends one key click that carries only the given text and no key code, so a character of several
// code units arrives as one insertion in one event.
void typeCharacter(QWidget* w, const QString& ch) {
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, ch, Qt::NoModifier);
}

}  // namespace

TEST(Graphemes, EmojiAndCombiningMarksCountAsOneCharacter) {
    struct Case {
        QString text;
        int count;
        int prefixTwoLength;  // UTF-16 length of the first two characters
    };
    // Expected UTF-16 lengths follow from surrogate pairs: the flag string is six regional
    // indicators of two units each, paired into three characters, so its first two characters take
    // 8 units; the family is three emoji of two units plus two one-unit joiners, 8, and "y" brings
    // it to 9.
    const Case cases[] = {
        {QString(), 0, 0},
        {QStringLiteral("ab"), 2, 2},
        {QString::fromUtf8("👍🏽x"), 2, 5},                    // skin tone modifier
        {QString::fromUtf8("👨‍👩‍👧y"), 2, 9},                 // ZWJ family
        {QString::fromUtf8("e\u0301e"), 2, 3},                // combining accent
        {QString::fromUtf8("🇫🇷🇩🇪🇮🇹"), 3, 8},                 // flags pair up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ui::graphemes::count(c.text), c.count);
        EXPECT_EQ(ui::graphemes::prefix(c.text, 2).size(), c.prefixTwoLength);
    }
    // A negative count gives an empty prefix and a count past the end gives the whole string, so
    // callers need no bounds check.
    EXPECT_EQ(ui::graphemes::prefix(QStringLiteral("abc"), -3), QString());
    EXPECT_EQ(ui::graphemes::prefix(QStringLiteral("abc"), 10), QStringLiteral("abc"));
}

TEST(TextDiff, FindsTheReplacedRangeWithoutSplittingSurrogates) {
    struct Case {
        QString before, after;
        ui::TextRange range;
        QString replacement;
    };
    // Ranges are {start, length} in units of the old text. "hello" to "help" keeps the prefix
    // "hel" (3) and, sharing no suffix, replaces the last 2 units with "p". "aaa" to "aaaa"
    // matches the prefix first, so the insertion lands at 3 rather than 0. In the emoji case the
    // shared high surrogate would give a prefix of 3, which is pulled back to 2 so the range
    // starts on a whole character.
    const Case cases[] = {
        {QStringLiteral("abc"), QStringLiteral("abXc"), {2, 0}, QStringLiteral("X")},
        {QStringLiteral("abc"), QStringLiteral("ac"), {1, 1}, QString()},
        {QStringLiteral("aaa"), QStringLiteral("aaaa"), {3, 0}, QStringLiteral("a")},
        {QStringLiteral("hello"), QStringLiteral("help"), {3, 2}, QStringLiteral("p")},
        // Two emoji sharing a high surrogate: the edit covers the whole second one.
        {QString::fromUtf8("😀😁"), QString::fromUtf8("😀😂"), {2, 2}, QString::fromUtf8("😂")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after.toStdString());
        const ui::TextEdit edit = ui::diffText(c.before, c.after);
        EXPECT_EQ(edit.range, c.range);
        EXPECT_EQ(edit.replacement, c.replacement);
    }
}

// The label must show its text as plain characters even when the string looks like HTML.
TEST(Label, MarkupIsShownLiterally) {
    ui::Label label;
    label.setText(QStringLiteral("<b>x</b>"));
    // Sized first because displayedText is the text as laid out at the current size, elided where
    // needed.
    label.resize(label.sizeHint());
    EXPECT_EQ(label.displayedText(), QStringLiteral("<b>x</b>"));
    ui::Label plain;
    plain.setText(QStringLiteral("x"));
    // The tags take room of their own: they were not swallowed as formatting.
    EXPECT_GT(label.sizeHint().width(), plain.sizeHint().width() * 4);
}

TEST(Label, WrapsWithinTheLineLimitAndElidesTheRest) {
    ui::Label label;
    const QString text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    label.setText(text);
    // Zero lines means no line limit, so the height grows with every wrap.
    label.setNumberOfLines(0);
    const int tall = label.heightForWidth(80);
    const int wide = label.heightForWidth(2000);
    // At 80 px the twelve words wrap over several lines while at 2000 px they fit on one, so the
    // narrow height is well over three single-line heights.
    EXPECT_GT(tall, wide * 3);

    label.setNumberOfLines(2);
    // Capped at two lines, the height is at most two single-line heights; the extra pixel allows
    // for rounding.
    EXPECT_LE(label.heightForWidth(80), wide * 2 + 1);
    label.resize(80, label.heightForWidth(80));
    EXPECT_EQ(label.displayedLineCount(), 2);
    // U+2026 is the ellipsis the label puts where it cuts the text off.
    EXPECT_TRUE(label.displayedText().endsWith(QChar(0x2026))) << label.displayedText().toStdString();

    label.setNumberOfLines(1);
    label.resize(60, 30);
    EXPECT_TRUE(label.displayedText().endsWith(QChar(0x2026)));
    EXPECT_FALSE(label.displayedText().contains(QStringLiteral("twelve")));
}

TEST(Label, HitTestFindsTheCharacterUnderAPoint) {
    ui::Label label;
    // Top-left alignment puts the text at the widget's origin, so font metrics alone predict where
    // each character is drawn.
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::AttributedString text(QStringLiteral("Tap "));
    ui::TextAttributes link;
    link.underline = true;
    text.append(QStringLiteral("here"), link);
    label.setAttributedText(text);
    // The extra width and height leave points to the right of and below the text, where no
    // character lies.
    label.resize(label.sizeHint() + QSize(40, 10));
    const QFontMetricsF fm(label.font());
    const double y = fm.height() / 2;
    EXPECT_EQ(label.characterIndexAt({1, y}), 0);
    // The middle of "h", the first character after the four of "Tap ", so the expected index is 4.
    const double hereX = fm.horizontalAdvance(QStringLiteral("Tap ")) + fm.horizontalAdvance(QStringLiteral("h")) / 2;
    EXPECT_EQ(label.characterIndexAt({hereX, y}), 4);
    EXPECT_EQ(label.characterIndexAt({label.width() - 2.0, y}), -1);  // past the text
    EXPECT_EQ(label.characterIndexAt({1, label.height() - 1.0}), -1);  // below it
}

TEST(TextField, VetoAndMaximumLengthApplyToTyping) {
    ui::TextField field;
    std::vector<std::pair<ui::TextRange, QString>> asked;
    field.setShouldChange([&](const QString&, ui::TextRange range, const QString& replacement) {
        asked.push_back({range, replacement});
        return replacement != QStringLiteral("b");
    });
    field.setMaximumLength(4);
    field.show();
    QTest::keyClicks(&field, QStringLiteral("abcd"));
    EXPECT_EQ(field.text(), QStringLiteral("acd"));
    // The veto is asked for every keystroke, including the one it refuses.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[2].first, (ui::TextRange{1, 0}));  // "c" goes where the vetoed "b" would have

    typeCharacter(&field, QString::fromUtf8("👍🏽"));  // one character though four code units
    EXPECT_EQ(field.text(), QString::fromUtf8("acd👍🏽"));
    // "acd" plus the emoji already make four characters, the limit, so a fifth is refused before
    // the veto is asked.
    typeCharacter(&field, QStringLiteral("e"));      // a fifth character is refused
    EXPECT_EQ(field.text(), QString::fromUtf8("acd👍🏽"));

    field.setText(QStringLiteral("set from code, longer than four"));  // code is not limited
    EXPECT_EQ(field.text(), QStringLiteral("set from code, longer than four"));
    field.setText(QStringLiteral("xy"));
    QTest::keyClick(&field, Qt::Key_End);
    QTest::keyClicks(&field, QStringLiteral("z"));
    EXPECT_EQ(field.text(), QStringLiteral("xyz"));  // the veto diffs against the code's text
}

TEST(TextView, GrowsBetweenItsBoundsAndLetsTheOwnerRefuseReturn) {
    ui::TextView view;
    view.resize(200, 40);
    view.setMinimumTextHeight(36);
    view.setMaximumTextHeight(120);
    bool refuseReturn = true;
    int returns = 0;
    view.setShouldChange([&](const QString&, ui::TextRange, const QString& replacement) {
        if (replacement == QStringLiteral("\n")) {
            ++returns;
            return !refuseReturn;
        }
        return true;
    });
    view.show();
    // With no text the fitting height is clamped up to the minimum text height.
    const double empty = view.fittingHeight();
    EXPECT_EQ(empty, 36);
    QTest::keyClicks(view.viewport(), QStringLiteral("hello"));
    // The veto refuses the line break, so the text stays as it was, yet the veto was asked once.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(view.text(), QStringLiteral("hello"));
    EXPECT_EQ(returns, 1);

    refuseReturn = false;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&view, Qt::Key_Return);
        QTest::keyClicks(&view, QStringLiteral("line"));
    }
    EXPECT_GT(view.fittingHeight(), empty);
    for (int i = 0; i < 20; ++i) QTest::keyClick(&view, Qt::Key_Return);
    // Twenty-odd lines need more than the maximum, so the fitting height stops at 120.
    EXPECT_EQ(view.fittingHeight(), 120);

    view.setMaximumLength(3);
    view.setText(QString());
    // The limit applies to typing after setText, so only the first three of six letters stay.
    QTest::keyClicks(&view, QStringLiteral("abcdef"));
    EXPECT_EQ(view.text(), QStringLiteral("abc"));
}

// With a return action set, Return and keypad Enter call the action and never reach the veto,
// while Shift+Return types a line break that the veto is asked about once.
TEST(TextView, ReturnRunsTheOwnersActionAndShiftReturnTypesALineBreakThroughTheVeto) {
    ui::TextView view;
    std::vector<QString> asked;
    bool refuse = false;
    int returns = 0;
    view.setShouldChange([&](const QString&, ui::TextRange, const QString& replacement) {
        asked.push_back(replacement);
        return !refuse;
    });
    view.setReturnAction([&] { ++returns; });
    view.show();
    QTest::keyClicks(&view, QStringLiteral("ab"));
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClick(&view, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(returns, 2);
    EXPECT_EQ(view.text(), QStringLiteral("ab")) << "Return inserts nothing";
    EXPECT_EQ(std::count(asked.begin(), asked.end(), QStringLiteral("\n")), 0);
    // Held down, Return acts once: the repeats that follow the press do nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QCoreApplication::sendEvent(&view, &repeat);
    EXPECT_EQ(returns, 2);

    QTest::keyClick(&view, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&view, QStringLiteral("c"));
    EXPECT_EQ(view.text(), QStringLiteral("ab\nc"));
    EXPECT_EQ(std::count(asked.begin(), asked.end(), QStringLiteral("\n")), 1) << "the line break is asked once";
    EXPECT_EQ(returns, 2);
    refuse = true;
    QTest::keyClick(&view, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(view.text(), QStringLiteral("ab\nc")) << "a refused line break is not typed";
}

TEST(TextView, TextFromAnInputMethodGoesThroughTheVetoAndTheLimit) {
    ui::TextView view;
    bool refuse = false;
    std::vector<QString> asked;
    view.setShouldChange([&](const QString&, ui::TextRange, const QString& replacement) {
        asked.push_back(replacement);
        return !refuse;
    });
    view.setMaximumLength(4);
    view.show();
    auto compose = [&](const QString& preedit, const QString& commit) {
        // An event with only preedit text is composition in progress and must not change the text.
        QInputMethodEvent event(preedit, {});
        if (!commit.isNull()) event.setCommitString(commit);
        QCoreApplication::sendEvent(&view, &event);
    };
    compose(QStringLiteral("ni"), QString());
    EXPECT_TRUE(view.text().isEmpty()) << "text being composed is not text yet";
    compose(QString(), QStringLiteral("你好"));
    EXPECT_EQ(view.text(), QStringLiteral("你好"));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), QStringLiteral("你好"));
    // Two characters plus three would make five, past the limit of four, so the commit is refused
    // whole rather than cut to fit.
    compose(QString(), QStringLiteral("世界!"));
    EXPECT_EQ(view.text(), QStringLiteral("你好")) << "past the limit the whole commit is refused";
    refuse = true;
    compose(QString(), QStringLiteral("们"));
    EXPECT_EQ(view.text(), QStringLiteral("你好"));
    refuse = false;
    // With the veto allowing it again, one more character brings the count to three, within the
    // limit.
    compose(QString(), QStringLiteral("们"));
    EXPECT_EQ(view.text(), QStringLiteral("你好们"));
}
