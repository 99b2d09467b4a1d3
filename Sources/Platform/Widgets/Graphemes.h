#pragma once

#include <QString>

#include <cstdint>

// User-perceived characters: Unicode's extended grapheme clusters. An emoji with its modifiers,
// a flag, a keycap, a ZWJ family or a letter with its combining marks counts as one.
namespace ui::graphemes {

int count(const QString& text);
// The first n characters, or the whole text when it is shorter; n below 0 counts as 0.
QString prefix(const QString& text, int n);
// The UTF-16 offset of the character boundary at or before position.
int boundaryAtOrBefore(const QString& text, int position);

// A limit in characters alone does not bound a text: a letter followed by any number of
// combining marks is one character. A text kept within a limit also holds no character of more
// code points than this: a base and 30 marks, the most a character of stream-safe text holds and
// far more than any emoji sequence.
constexpr int maxCodePointsPerCharacter = 31;

// Whether text holds at most limit characters, none of them longer than maxCodePointsPerCharacter.
// It reads no further than the character that breaks the limit.
bool fitsLimit(const QString& text, std::int64_t limit);
// Whether a text limited to limit characters may change from before to after: after fits, or it
// neither adds characters nor grows (a text already past the limit, a stored one, may still shrink).
bool allowsChange(const QString& before, const QString& after, std::int64_t limit);
// The longest run of whole characters at the start of replacement that can stand in for the
// range (location, length) of text while the result still fits limit; empty when none can.
// It reads text once and replacement no further than the limit reaches.
QString fittingPrefix(const QString& text, int location, int length, const QString& replacement, std::int64_t limit);

// While one lives, the functions above on its thread split text as they do when ICU's character
// iterator cannot be opened: by Qt's own rules. It lets a test reach that path.
class SplitWithoutIcu {
public:
    SplitWithoutIcu();
    ~SplitWithoutIcu();
    SplitWithoutIcu(const SplitWithoutIcu&) = delete;
    SplitWithoutIcu& operator=(const SplitWithoutIcu&) = delete;

private:
    bool previous;
};

}  // namespace ui::graphemes
