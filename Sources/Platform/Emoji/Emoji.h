#pragma once

#include "EmojiCategory.h"
#include "EmojiSkinTone.h"

#include <QString>

#include <array>
#include <vector>

// One toned form of an emoji, e.g. "👋🏽" "waving hand: medium skin tone".
struct EmojiVariant {
    QString text;
    QString name;
};

// One emoji of the catalogue as a picker offers it: its fully-qualified sequence and name, and
// the toned forms reached through it (not listed beside it).
struct Emoji {
    QString text;
    QString name;
    EmojiCategory category = EmojiCategory::smileysAndEmotion;
    std::vector<EmojiVariant> variants;  // in the file's order
    // For each tone (light ... dark) the variant that carries that tone alone, or -1.
    std::array<int, 5> uniformToneVariant{-1, -1, -1, -1, -1};

    bool hasSkinTones() const { return !variants.empty(); }
    // The form to show for a chosen tone: the uniform toned variant when there is one, else the
    // emoji itself.
    const QString& textWithTone(EmojiSkinTone tone) const {
        if (tone == EmojiSkinTone::none) return text;
        const int variant = uniformToneVariant[int(tone) - 1];
        return variant >= 0 ? variants[std::size_t(variant)].text : text;
    }
    const QString& nameWithTone(EmojiSkinTone tone) const {
        if (tone == EmojiSkinTone::none) return name;
        const int variant = uniformToneVariant[int(tone) - 1];
        return variant >= 0 ? variants[std::size_t(variant)].name : name;
    }
};
