/*
 * Maps each category to its group name as the test file spells it. The reverse lookup compares a
 * name with each category's spelling in turn.
 */
#include "EmojiCategory.h"

QString emojiCategoryGroupName(EmojiCategory category) {
    switch (category) {
        case EmojiCategory::smileysAndEmotion: return QStringLiteral("Smileys & Emotion");
        case EmojiCategory::peopleAndBody: return QStringLiteral("People & Body");
        case EmojiCategory::animalsAndNature: return QStringLiteral("Animals & Nature");
        case EmojiCategory::foodAndDrink: return QStringLiteral("Food & Drink");
        case EmojiCategory::travelAndPlaces: return QStringLiteral("Travel & Places");
        case EmojiCategory::activities: return QStringLiteral("Activities");
        case EmojiCategory::objects: return QStringLiteral("Objects");
        case EmojiCategory::symbols: return QStringLiteral("Symbols");
        case EmojiCategory::flags: return QStringLiteral("Flags");
    }
    // Reached only for a value outside the enumerators. The empty result matches no valid
    // category's name.
    return {};
}

std::optional<EmojiCategory> emojiCategoryFromGroupName(const QString& name) {
    // The comparison is exact and case-sensitive, so 'Smileys & emotion' gives nullopt.
    for (EmojiCategory category : allEmojiCategories)
        if (emojiCategoryGroupName(category) == name) return category;
    return std::nullopt;
}
