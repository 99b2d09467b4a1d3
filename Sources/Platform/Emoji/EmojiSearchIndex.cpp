/*
 * Builds a sorted list of (word, emoji index) pairs from the emoji names and answers queries by
 * prefix lookups. Names and queries go through the same folding and word splitting, so they
 * compare alike. Each query word gives a sorted set of indexes, and the sets are intersected in
 * turn.
 */
#include "EmojiSearchIndex.h"

#include "Emoji.h"

#include <algorithm>

namespace {

QString folded(const QString& text) {
    // Compatibility decomposition followed by case folding, then dropping non-spacing marks, turns
    // "Café" into "cafe".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD).toCaseFolded();
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) out.append(c);
    // The names spell apostrophes both ways ("man’s shoe").
    out.replace(QChar(0x2019), QLatin1Char('\''));
    return out;
}

bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('\''); }

}  // namespace

QStringList EmojiSearchIndex::words(const QString& text) {
    QStringList result;
    // Text is split at spaces, then each piece is split at non-word characters. "t-shirt" gives
    // "t" and "shirt", while a piece with no word characters at all, like "#", is kept whole.
    for (const QString& piece : folded(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QString word;
        for (QChar c : piece) {
            if (isWordCharacter(c)) {
                word.append(c);
            } else if (!word.isEmpty()) {
                result.append(word);
                word.clear();
            }
        }
        if (!word.isEmpty()) result.append(word);
        else if (std::none_of(piece.begin(), piece.end(), isWordCharacter)) result.append(piece);
    }
    return result;
}

EmojiSearchIndex::EmojiSearchIndex(std::vector<const Emoji*> emojiInOrder) : emojiInOrder(std::move(emojiInOrder)) {
    // Every word of every name is recorded with its emoji's position, so an emoji appears once for
    // each of its words.
    for (int ordinal = 0; ordinal < int(this->emojiInOrder.size()); ++ordinal)
        for (const QString& word : words(this->emojiInOrder[std::size_t(ordinal)]->name))
            entries.push_back({word.toStdString(), ordinal});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.word != b.word ? a.word < b.word : a.ordinal < b.ordinal;
    });
}

std::vector<const Emoji*> EmojiSearchIndex::search(const QString& query) const {
    const QStringList queryWords = words(query);
    if (queryWords.isEmpty()) return {};
    // The emoji each query word finds: those with a word that begins with it.
    std::vector<int> matches;
    bool first = true;
    for (const QString& queryWord : queryWords) {
        const std::string prefix = queryWord.toStdString();
        // Bytewise sorting places all words that start with the prefix in one run, beginning at
        // the lower bound.
        auto it = std::lower_bound(entries.begin(), entries.end(), prefix,
                                   [](const Entry& entry, const std::string& key) { return entry.word < key; });
        std::vector<int> found;
        for (; it != entries.end() && it->word.compare(0, prefix.size(), prefix) == 0; ++it) found.push_back(it->ordinal);
        std::sort(found.begin(), found.end());
        // One emoji can have several words with the same prefix, so its index is deduplicated
        // before intersecting.
        found.erase(std::unique(found.begin(), found.end()), found.end());
        if (first) {
            matches = std::move(found);
            first = false;
        } else {
            std::vector<int> both;
            std::set_intersection(matches.begin(), matches.end(), found.begin(), found.end(), std::back_inserter(both));
            matches = std::move(both);
        }
        // Once no emoji is left, later query words cannot add any back.
        if (matches.empty()) return {};
    }
    std::vector<const Emoji*> result;
    result.reserve(matches.size());
    // The indexes are ascending, so the results come out in catalogue order.
    for (int ordinal : matches) result.push_back(emojiInOrder[std::size_t(ordinal)]);
    return result;
}
