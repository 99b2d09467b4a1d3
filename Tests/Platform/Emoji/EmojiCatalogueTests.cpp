/*
 * Checks that the emoji catalogue parser turns lines in the emoji test file format into groups of
 * offered emoji, with each emoji's toned forms kept as its variants, and counts what it takes and
 * what it rejects. The first test parses an inline fixture and traces tone lookup through
 * textWithTone. The second checks that an unreadable path or unusable bytes give an empty
 * catalogue and log one line. The third reads the installed file and compares the shared catalogue
 * with the file's own status count. The log sink is a process-wide setting, so the second test
 * puts the previous sink back before it asserts anything.
 */
#include "Emoji/EmojiCatalogue.h"
#include "Foundation/Log.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A few lines in the test file's own format, with the cases that matter: a component group,
// qualified and unqualified forms, toned forms (one tone, two tones, and a base whose sequence
// differs by a variation selector), and lines that are not emoji lines.
const char* const fixture = R"(# emoji-test.txt
# group: Smileys & Emotion
# subgroup: face-smiling
1F600                                      ; fully-qualified     # 😀 E1.0 grinning face
263A FE0F                                  ; fully-qualified     # ☺️ E0.6 smiling face
263A                                       ; unqualified         # ☺ E0.6 smiling face
# group: People & Body
1F44B                                      ; fully-qualified     # 👋 E0.6 waving hand
1F44B 1F3FB                                ; fully-qualified     # 👋🏻 E1.0 waving hand: light skin tone
1F44B 1F3FF                                ; fully-qualified     # 👋🏿 E1.0 waving hand: dark skin tone
1F575 FE0F 200D 2642 FE0F                  ; fully-qualified     # 🕵️‍♂️ E4.0 man detective
1F575 200D 2642 FE0F                       ; unqualified         # 🕵‍♂️ E4.0 man detective
1F575 1F3FD 200D 2642 FE0F                 ; fully-qualified     # 🕵🏽‍♂️ E4.0 man detective: medium skin tone
1F91D                                      ; fully-qualified     # 🤝 E3.0 handshake
1F91D 1F3FB                                ; fully-qualified     # 🤝🏻 E14.0 handshake: light skin tone
1FAF1 1F3FB 200D 1FAF2 1F3FC               ; fully-qualified     # 🫱🏻‍🫲🏼 E14.0 handshake: light skin tone, medium-light skin tone
XYZ                                        ; fully-qualified     # ? E1.0 broken code point
1F44D                                        fully-qualified     # 👍 E0.6 no separator
# group: Component
1F3FB                                      ; component           # 🏻 E1.0 light skin tone
# group: Flags
1F1EF 1F1F5                                ; fully-qualified     # 🇯🇵 E0.6 flag: Japan
)";

// Collects the texts of a group's offered emoji in order. Toned forms sit in each emoji's
// variants, so they never appear in this list.
std::vector<QString> texts(const EmojiGroup& group) {
    std::vector<QString> out;
    for (const Emoji& emoji : group.emoji) out.push_back(emoji.text);
    return out;
}

}  // namespace

TEST(EmojiCatalogue, FilesFullyQualifiedEmojiByGroupWithTonedFormsUnderTheirBase) {
    QStringList problems;
    // Passing a list makes parse report each rejected line in it, and the count of two checked
    // below comes from that list.
    const auto catalogue = EmojiCatalogue::parse(QByteArray(fixture), &problems);
    ASSERT_EQ(catalogue->groups().size(), 3u);  // Component and empty groups are not offered
    EXPECT_EQ(catalogue->groups()[0].category, EmojiCategory::smileysAndEmotion);
    EXPECT_EQ(catalogue->groups()[1].category, EmojiCategory::peopleAndBody);
    EXPECT_EQ(catalogue->groups()[2].category, EmojiCategory::flags);
    // Smileys keeps 😀 and ☺️ and drops the unqualified ☺ line, so only fully-qualified lines are
    // offered.
    EXPECT_EQ(texts(catalogue->groups()[0]), (std::vector<QString>{QStringLiteral("😀"), QStringLiteral("☺️")}));
    EXPECT_EQ(texts(catalogue->groups()[1]),
              (std::vector<QString>{QStringLiteral("👋"), QStringLiteral("🕵️‍♂️"), QStringLiteral("🤝")}));
    // Six offered emoji: two smileys, three people and one flag.
    EXPECT_EQ(catalogue->emojiCount(), 6u);
    // Eleven is every fully-qualified line that parsed, toned forms included: 2 smileys, 8 people
    // lines and 1 flag. The component line and the two rejected lines are not counted.
    EXPECT_EQ(catalogue->sequenceCount(), 11u);
    EXPECT_EQ(problems.size(), 2);  // the bad code point and the missing separator

    // The waving hand has two variants, light and dark, in file order.
    const Emoji& wave = catalogue->groups()[1].emoji[0];
    EXPECT_EQ(wave.name, QStringLiteral("waving hand"));
    ASSERT_EQ(wave.variants.size(), 2u);
    EXPECT_EQ(wave.variants[1].name, QStringLiteral("waving hand: dark skin tone"));

    struct Case {
        std::size_t emoji;
        EmojiSkinTone tone;
        const char* shown;
    };
    // Each case asks one base for one tone. A tone with no single-tone variant falls back to the
    // base text, so medium-light on the handshake gives 🤝, because medium-light appears only
    // inside the two-tone form.
    const Case cases[] = {
        {0, EmojiSkinTone::none, "👋"},
        {0, EmojiSkinTone::light, "👋🏻"},
        {0, EmojiSkinTone::dark, "👋🏿"},
        {0, EmojiSkinTone::medium, "👋"},  // no such form: the emoji itself
        {1, EmojiSkinTone::medium, "🕵🏽‍♂️"},
        {2, EmojiSkinTone::light, "🤝🏻"},  // the two-tone form is offered, never taken for one tone
        {2, EmojiSkinTone::mediumLight, "🤝"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // SCOPED_TRACE labels any failure with the expected text.
        EXPECT_EQ(catalogue->groups()[1].emoji[c.emoji].textWithTone(c.tone), QString::fromUtf8(c.shown));
    }
    // Two variants: the light form and the two-tone handshake. The two-tone form is kept as a
    // variant even though no single-tone lookup returns it.
    EXPECT_EQ(catalogue->groups()[1].emoji[2].variants.size(), 2u);
}

TEST(EmojiCatalogue, MissingOrEmptyFilesGiveAnEmptyCatalogueAndSayWhy) {
    std::vector<std::string> logs;
    // Captures every log line in the vector. setSink returns the sink it replaces, and that sink
    // is restored right after the loads so later tests log as before.
    const auto previous = oxulog::setSink([&](std::string_view line) { logs.emplace_back(line); });
    const auto missing = EmojiCatalogue::load(QStringLiteral("/nonexistent/emoji-test.txt"));
    // The explicit length is needed because the data starts with a zero byte, which would
    // otherwise end the array at once.
    const auto garbage = EmojiCatalogue::parse(QByteArray("\x00\xff\xfe not an emoji file ;;; ## \n# group: Flags\n", 40));
    oxulog::setSink(previous);
    EXPECT_TRUE(missing->isEmpty());
    EXPECT_TRUE(garbage->isEmpty());
    // Searching the index of an empty catalogue returns no results rather than failing.
    EXPECT_TRUE(missing->searchIndex().search(QStringLiteral("face")).empty());
    // Only the unreadable file logs; the unusable bytes add no log line.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("Emoji catalogue: cannot read the emoji test file \"/nonexistent/emoji-test.txt\""), std::string::npos);
    EXPECT_NE(logs[0].find("the emoji picker stays empty"), std::string::npos);
}

// The file installed on this machine: nine groups in its order, and as many sequences as the
// file's own status count says.
TEST(EmojiCatalogue, TheSystemFileGivesNineGroupsAndEveryFullyQualifiedSequence) {
    // systemFilePath returns empty when no installed file is found, and the test then stops here
    // with a message.
    const QString path = EmojiCatalogue::systemFilePath();
    ASSERT_FALSE(path.isEmpty()) << "unicode-data's emoji-test.txt is not installed";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The file's header states how many fully-qualified lines it holds, and the catalogue's
    // sequence count must equal that number.
    const auto status = QRegularExpression(QStringLiteral("# fully-qualified : (\\d+)")).match(text);
    ASSERT_TRUE(status.hasMatch());
    // captured(1) yields an empty string when there is no version line, and that empty string then
    // takes the skip below.
    const auto version = QRegularExpression(QStringLiteral("# Version: ([0-9.]+)")).match(text).captured(1);

    // shared() gives the catalogue built from the installed file, unlike parse on the fixture
    // above.
    const auto catalogue = EmojiCatalogue::shared();
    std::vector<EmojiCategory> order;
    for (const EmojiGroup& group : catalogue->groups()) order.push_back(group.category);
    // Every category appears, in the order of allEmojiCategories.
    EXPECT_EQ(order, std::vector<EmojiCategory>(allEmojiCategories.begin(), allEmojiCategories.end()));
    EXPECT_EQ(catalogue->sequenceCount(), status.captured(1).toULongLong());
    // The per-group counts below hold only for one file version. Other versions end the test here,
    // after the checks that hold for any file.
    if (version != QStringLiteral("15.0")) GTEST_SKIP() << "per-group counts are known for emoji 15.0, not " << version.toStdString();
    // Emoji offered (toned forms behind their base) per group, for emoji 15.0.
    const std::size_t offered[] = {166, 363, 152, 133, 218, 85, 261, 223, 269};
    for (std::size_t i = 0; i < catalogue->groups().size(); ++i) {
        SCOPED_TRACE(emojiCategoryGroupName(catalogue->groups()[i].category).toStdString());
        EXPECT_EQ(catalogue->groups()[i].emoji.size(), offered[i]);
    }
    // 1870 is the sum of the nine per-group counts above.
    EXPECT_EQ(catalogue->emojiCount(), 1870u);
}
