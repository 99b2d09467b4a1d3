#pragma once

#include "Emoji.h"
#include "EmojiSearchIndex.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// The emoji of one category, in the file's order.
struct EmojiGroup {
    EmojiCategory category = EmojiCategory::smileysAndEmotion;
    std::vector<Emoji> emoji;
};

// The emoji a picker offers, read from the Unicode emoji test file (emoji-test.txt): its
// fully-qualified sequences in its own order, grouped by its groups except "Component", each
// toned form filed under the emoji it tones. Immutable once made, so it can be shared between
// threads.
class EmojiCatalogue {
public:
    EmojiCatalogue() = default;
    EmojiCatalogue(const EmojiCatalogue&) = delete;
    EmojiCatalogue& operator=(const EmojiCatalogue&) = delete;

    // Parses the text of a test file. Malformed lines are skipped and counted in problems
    // (when given); a text without any emoji gives an empty catalogue.
    static std::shared_ptr<const EmojiCatalogue> parse(const QByteArray& text, QStringList* problems = nullptr);
    // Reads and parses a file, logging what went wrong ("Emoji catalogue: ..."); a missing,
    // unreadable or emoji-less file gives an empty catalogue.
    static std::shared_ptr<const EmojiCatalogue> load(const QString& path);
    // The test file of this system (unicode/emoji/emoji-test.txt under the XDG data folders), or
    // an empty text when there is none.
    static QString systemFilePath();
    // The system file's catalogue, parsed once on a background thread the first time it is
    // asked for (or preloaded); later calls share it.
    static std::shared_ptr<const EmojiCatalogue> shared();
    static void preload();

    // A catalogue of the first count emoji only (in order), for measuring and trying a picker
    // at a smaller size.
    std::shared_ptr<const EmojiCatalogue> firstEmoji(std::size_t count) const;

    const std::vector<EmojiGroup>& groups() const { return groupList; }
    const EmojiGroup* group(EmojiCategory category) const;
    bool isEmpty() const { return groupList.empty(); }
    // Emoji as offered (toned forms not counted), and every fully-qualified sequence.
    std::size_t emojiCount() const;
    std::size_t sequenceCount() const;
    const EmojiSearchIndex& searchIndex() const { return index; }

private:
    void buildIndex();

    std::vector<EmojiGroup> groupList;
    EmojiSearchIndex index;
};
