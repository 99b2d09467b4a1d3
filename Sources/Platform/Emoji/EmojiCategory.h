#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The emoji groups of the Unicode emoji test file, in its order (its "Component" group is not
// offered: skin tones and hair styles are reached through the emoji that take them).
enum class EmojiCategory : std::uint8_t {
    smileysAndEmotion = 0,
    peopleAndBody,
    animalsAndNature,
    foodAndDrink,
    travelAndPlaces,
    activities,
    objects,
    symbols,
    flags,
};

inline constexpr std::array<EmojiCategory, 9> allEmojiCategories{
    EmojiCategory::smileysAndEmotion, EmojiCategory::peopleAndBody, EmojiCategory::animalsAndNature,
    EmojiCategory::foodAndDrink,      EmojiCategory::travelAndPlaces, EmojiCategory::activities,
    EmojiCategory::objects,           EmojiCategory::symbols,       EmojiCategory::flags,
};

// The group's name as the test file spells it ("Smileys & Emotion", ...).
QString emojiCategoryGroupName(EmojiCategory category);
// The category of a group name in the test file; none for "Component" and unknown names.
std::optional<EmojiCategory> emojiCategoryFromGroupName(const QString& name);
