/*
 * Builds the emoji catalogue from the text of the Unicode emoji test file. parse walks the lines
 * in order: group headers choose the current EmojiGroup, and parseDataLine keeps only
 * fully-qualified lines, pulling out their code points and name. A toned line is filed as a
 * variant of the emoji just before it. load wraps parse with file checks and logging. shared runs
 * load once on a background thread through a static shared_future. Each finished catalogue builds
 * its search index last, over pointers into its groups.
 */
#include "EmojiCatalogue.h"

#include "Foundation/Log.h"

#include <QFile>
#include <QStandardPaths>

#include <future>

namespace {

// One data line's sequence as text, its name and its code points. parse reuses a single instance
// across all lines.
struct ParsedLine {
    QString text;
    QString name;
    std::vector<char32_t> codePoints;
};

// "1F44B 1F3FD ; fully-qualified # 👋🏽 E1.0 waving hand: medium skin tone"
enum class LineKind { other, fullyQualified, malformed };

// Returns malformed in several cases: the ';' or a later '#' is missing, the status is not one of
// the four known ones, or a code point is non-hex, zero, above 0x10FFFF or a surrogate. It also
// returns malformed when no name follows the version word. The other three known statuses give
// other and leave parsed unfilled.
LineKind parseDataLine(const QByteArray& line, ParsedLine& parsed) {
    const int semicolon = line.indexOf(';');
    const int hash = line.indexOf('#', semicolon + 1);
    if (semicolon < 0 || hash < 0) return LineKind::malformed;
    const QByteArray status = line.mid(semicolon + 1, hash - semicolon - 1).trimmed();
    if (status != "fully-qualified") {
        const bool known = status == "minimally-qualified" || status == "unqualified" || status == "component";
        return known ? LineKind::other : LineKind::malformed;
    }
    parsed.codePoints.clear();
    for (const QByteArray& hex : line.left(semicolon).simplified().split(' ')) {
        bool ok = false;
        const uint value = hex.toUInt(&ok, 16);
        if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return LineKind::malformed;
        parsed.codePoints.push_back(char32_t(value));
    }
    if (parsed.codePoints.empty()) return LineKind::malformed;
    parsed.text = QString::fromUcs4(parsed.codePoints.data(), qsizetype(parsed.codePoints.size()));
    // The comment: the emoji as drawn, its version ("E1.0"), then its name.
    const QString comment = QString::fromUtf8(line.mid(hash + 1)).trimmed();
    const QStringList parts = comment.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int nameStart = -1;
    for (int i = 0; i < parts.size(); ++i) {
        // The version is the first word that starts with 'E' and a digit. Everything after it is
        // the name, rejoined with single spaces.
        if (parts[i].size() > 1 && parts[i][0] == QLatin1Char('E') && parts[i][1].isDigit()) {
            nameStart = i + 1;
            break;
        }
    }
    if (nameStart < 0 || nameStart >= parts.size()) return LineKind::malformed;
    parsed.name = parts.mid(nameStart).join(QLatin1Char(' '));
    return LineKind::fullyQualified;
}

// Appends the line as a variant. When all its skin-tone modifiers agree, it also records the line
// as that tone's uniform variant, unless an earlier line already took the slot. A line with light
// and dark modifiers is listed but takes no slot. Callers pass only lines with at least one
// modifier (parse checks hasSkinTone), so tone is never none here.
void fileVariant(Emoji& base, const ParsedLine& line) {
    EmojiSkinTone tone = EmojiSkinTone::none;
    bool uniform = true;
    for (char32_t cp : line.codePoints) {
        if (!isSkinToneModifier(cp)) continue;
        const EmojiSkinTone t = skinToneOfModifier(cp);
        if (tone != EmojiSkinTone::none && t != tone) uniform = false;
        tone = t;
    }
    const int index = int(base.variants.size());
    base.variants.push_back({line.text, line.name});
    int& slot = base.uniformToneVariant[int(tone) - 1];
    if (uniform && slot < 0) slot = index;
}

bool hasSkinTone(const ParsedLine& line) {
    return std::any_of(line.codePoints.begin(), line.codePoints.end(), isSkinToneModifier);
}

}  // namespace

std::shared_ptr<const EmojiCatalogue> EmojiCatalogue::parse(const QByteArray& text, QStringList* problems) {
    auto catalogue = std::make_shared<EmojiCatalogue>();
    // The group being read: none inside "Component", unknown groups and before any group.
    int current = -1;
    ParsedLine parsed;
    int lineNumber = 0;
    for (const QByteArray& rawLine : text.split('\n')) {
        ++lineNumber;
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty()) continue;
        if (line.startsWith('#')) {
            // Only '# group:' headers matter among comment lines; subgroup headers and other
            // comments are skipped.
            if (!line.startsWith("# group:")) continue;
            const QString name = QString::fromUtf8(line.mid(8)).trimmed();
            const auto category = emojiCategoryFromGroupName(name);
            // Reset before the lookup, so lines under Component or an unknown group are dropped
            // until the next known group header.
            current = -1;
            if (!category) {
                if (problems && name != QStringLiteral("Component"))
                    problems->append(QStringLiteral("line %1: unknown group \"%2\"").arg(lineNumber).arg(name));
                continue;
            }
            auto& groups = catalogue->groupList;
            auto same = std::find_if(groups.begin(), groups.end(), [&](const EmojiGroup& g) { return g.category == *category; });
            // A group name met twice reuses its first EmojiGroup, so its later emoji join the
            // earlier ones.
            if (same == groups.end()) same = groups.insert(groups.end(), EmojiGroup{*category, {}});
            current = int(same - groups.begin());
            continue;
        }
        const LineKind kind = parseDataLine(line, parsed);
        if (kind == LineKind::malformed && problems) problems->append(QStringLiteral("line %1: not an emoji line").arg(lineNumber));
        if (kind != LineKind::fullyQualified || current < 0) continue;
        EmojiGroup& group = catalogue->groupList[std::size_t(current)];
        // A toned form follows the emoji it tones in the file; a toned form with nothing before
        // it stands on its own.
        if (hasSkinTone(parsed) && !group.emoji.empty()) {
            fileVariant(group.emoji.back(), parsed);
            continue;
        }
        group.emoji.push_back({parsed.text, parsed.name, group.category, {}, {-1, -1, -1, -1, -1}});
    }
    // Drops groups that received no emoji. A text with group headers but no fully-qualified lines
    // therefore gives a catalogue for which isEmpty is true.
    std::erase_if(catalogue->groupList, [](const EmojiGroup& group) { return group.emoji.empty(); });
    // Built after the erase: the index keeps pointers into groupList's vectors, and those must no
    // longer move.
    catalogue->buildIndex();
    return catalogue;
}

std::shared_ptr<const EmojiCatalogue> EmojiCatalogue::load(const QString& path) {
    QFile file(path);
    // An empty path is what systemFilePath returns when nothing is found, so it is reported as
    // 'none found' rather than as an open error.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        oxulog::warning(QStringLiteral("Emoji catalogue: cannot read the emoji test file \"%1\" (%2); the emoji picker stays empty")
                            .arg(path, path.isEmpty() ? QStringLiteral("none found") : file.errorString())
                            .toStdString());
        return std::make_shared<EmojiCatalogue>();
    }
    // The real file is about 600 kB; anything far larger is not it.
    constexpr qint64 sizeLimit = 16 * 1024 * 1024;
    if (file.size() > sizeLimit) {
        oxulog::warning(QStringLiteral("Emoji catalogue: \"%1\" is too large to be the emoji test file; the emoji picker stays empty")
                            .arg(path)
                            .toStdString());
        return std::make_shared<EmojiCatalogue>();
    }
    // Collects both malformed data lines and unknown group names, since parse appends both kinds.
    QStringList problems;
    auto catalogue = parse(file.readAll(), &problems);
    if (catalogue->isEmpty()) {
        oxulog::warning(QStringLiteral("Emoji catalogue: \"%1\" holds no emoji (%2 malformed lines); the emoji picker stays empty")
                            .arg(path)
                            .arg(problems.size())
                            .toStdString());
    } else if (!problems.isEmpty()) {
        oxulog::warning(QStringLiteral("Emoji catalogue: skipped %1 malformed lines of \"%2\", the first %3")
                            .arg(problems.size())
                            .arg(path, problems.first())
                            .toStdString());
    }
    return catalogue;
}

QString EmojiCatalogue::systemFilePath() {
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("unicode/emoji/emoji-test.txt"));
}

namespace {
std::shared_future<std::shared_ptr<const EmojiCatalogue>>& sharedLoad() {
    // A function-local static, so its initialisation is thread-safe and the first caller of shared
    // or preload starts the single background load. get blocks until that load ends.
    static std::shared_future<std::shared_ptr<const EmojiCatalogue>> loading =
        std::async(std::launch::async, [] { return EmojiCatalogue::load(EmojiCatalogue::systemFilePath()); }).share();
    return loading;
}
}  // namespace

std::shared_ptr<const EmojiCatalogue> EmojiCatalogue::shared() { return sharedLoad().get(); }

void EmojiCatalogue::preload() { sharedLoad(); }

// Takes emoji across groups in order until count is used up, copying their variants along. With
// groups of 3 and 5 emoji and a count of 4, the result holds the first group whole and one emoji
// of the second.
std::shared_ptr<const EmojiCatalogue> EmojiCatalogue::firstEmoji(std::size_t count) const {
    auto smaller = std::make_shared<EmojiCatalogue>();
    for (const EmojiGroup& group : groupList) {
        if (count == 0) break;
        EmojiGroup part{group.category, {}};
        for (std::size_t i = 0; i < group.emoji.size() && count > 0; ++i, --count) part.emoji.push_back(group.emoji[i]);
        smaller->groupList.push_back(std::move(part));
    }
    smaller->buildIndex();
    return smaller;
}

const EmojiGroup* EmojiCatalogue::group(EmojiCategory category) const {
    for (const EmojiGroup& group : groupList)
        if (group.category == category) return &group;
    return nullptr;
}

std::size_t EmojiCatalogue::emojiCount() const {
    std::size_t count = 0;
    for (const EmojiGroup& group : groupList) count += group.emoji.size();
    return count;
}

std::size_t EmojiCatalogue::sequenceCount() const {
    std::size_t count = 0;
    for (const EmojiGroup& group : groupList)
        for (const Emoji& emoji : group.emoji) count += 1 + emoji.variants.size();
    return count;
}

void EmojiCatalogue::buildIndex() {
    std::vector<const Emoji*> inOrder;
    for (const EmojiGroup& group : groupList)
        for (const Emoji& emoji : group.emoji) inOrder.push_back(&emoji);
    index = EmojiSearchIndex(std::move(inOrder));
}
