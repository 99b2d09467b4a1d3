#pragma once

#include <QFont>
#include <QString>

// Text made only of emoji (pictographs, flags, keycaps, with their joiners, selectors and
// tones), as opposed to text with letters in it.
bool isEmojiText(const QString& text);

// The font that draws emoji text as whole colour glyphs: the base font's size and weight in
// Noto Color Emoji alone, since with font merging a keycap or a gendered sequence is split
// between fonts and drawn in pieces. Other text (or a system without the font) keeps the base.
QFont emojiFontFor(const QString& text, const QFont& base);
