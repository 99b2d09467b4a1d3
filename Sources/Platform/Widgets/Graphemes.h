#pragma once

#include <QString>

// User-perceived characters: Unicode's extended grapheme clusters. An emoji with its modifiers,
// a flag, a keycap, a ZWJ family or a letter with its combining marks counts as one.
namespace ui::graphemes {

int count(const QString& text);
// The first n characters, or the whole text when it is shorter; n below 0 counts as 0.
QString prefix(const QString& text, int n);
// The UTF-16 offset of the character boundary at or before position.
int boundaryAtOrBefore(const QString& text, int position);

}  // namespace ui::graphemes
