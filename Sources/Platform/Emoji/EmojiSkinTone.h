#pragma once

#include <QString>

#include <cstdint>

// The five skin-tone modifiers (U+1F3FB..U+1F3FF, lightest first); none is the yellow form.
enum class EmojiSkinTone : std::uint8_t { none = 0, light = 1, mediumLight = 2, medium = 3, mediumDark = 4, dark = 5 };

inline constexpr char32_t firstSkinToneModifier = 0x1F3FB;
inline constexpr char32_t lastSkinToneModifier = 0x1F3FF;

inline constexpr bool isSkinToneModifier(char32_t codePoint) {
    return codePoint >= firstSkinToneModifier && codePoint <= lastSkinToneModifier;
}
inline constexpr EmojiSkinTone skinToneOfModifier(char32_t codePoint) {
    return isSkinToneModifier(codePoint) ? EmojiSkinTone(codePoint - firstSkinToneModifier + 1) : EmojiSkinTone::none;
}
// A stored number read back as a tone; anything outside 0...5 gives the fallback.
inline EmojiSkinTone skinToneFromNumber(long long number, EmojiSkinTone fallback) {
    return number >= 0 && number <= 5 ? EmojiSkinTone(number) : fallback;
}
