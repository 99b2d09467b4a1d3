/*
 * Classifies text as emoji-only and picks the colour emoji font for such text.
 */
#include "EmojiText.h"

#include "EmojiGlyphCache.h"

bool isEmojiText(const QString& text) {
    if (text.isEmpty()) return false;
    const QList<uint> codePoints = text.toUcs4();
    const bool keycap = codePoints.contains(0x20E3);
    for (uint cp : codePoints) {
        const bool keycapBase = keycap && (cp == '#' || cp == '*' || (cp >= '0' && cp <= '9'));
        // Any code point below U+2000 fails, except © and ®, and also digits, # and * when a
        // keycap mark is present. "1" alone fails, while "1" followed by the keycap mark passes.
        if (cp < 0x2000 && cp != 0x00A9 && cp != 0x00AE && !keycapBase) return false;
    }
    return true;
}

QFont emojiFontFor(const QString& text, const QFont& base) {
    if (!isEmojiText(text) || !EmojiGlyphCache::hasEmojiFont()) return base;
    QFont font = base;
    font.setFamilies({QStringLiteral("Noto Color Emoji")});
    // Without merging, the whole sequence must come from this one font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}
