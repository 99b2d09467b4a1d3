#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

struct Emoji;

// Finds emoji by the words of their names: every word of the query must begin a word of the
// name, ignoring case and accents ("smil fac" finds "smiling face"). The words are kept sorted,
// so a search costs a binary search per query word and the matches themselves, not a pass over
// the whole catalogue.
class EmojiSearchIndex {
public:
    EmojiSearchIndex() = default;
    // The emoji in their catalogue order; the pointers must outlive the index.
    explicit EmojiSearchIndex(std::vector<const Emoji*> emojiInOrder);

    // The matches in catalogue order; an empty or blank query finds nothing.
    std::vector<const Emoji*> search(const QString& query) const;

    // The searchable words of a name or query: lower case, accents dropped, split at spaces
    // and punctuation (a word made only of punctuation, like "#", is kept as it is).
    static QStringList words(const QString& text);

private:
    struct Entry {
        std::string word;  // UTF-8 of the folded word, compared bytewise
        int ordinal;
    };
    std::vector<const Emoji*> emojiInOrder;
    std::vector<Entry> entries;  // sorted by word, then ordinal
};
