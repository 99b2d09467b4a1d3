#pragma once

#include "EmojiCategory.h"
#include "EmojiSkinTone.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <map>
#include <optional>
#include <vector>

// What the picker shows and how it behaves.
struct EmojiPickerConfiguration {
    bool displaySearchBar = true;
    bool displayRandomButton = false;
    bool displayResetButton = false;
    bool displayCloseButton = true;
    // The category bar under the grid.
    bool displayToolbar = true;
    bool previewOnLongPress = true;
    // The categories offered, in this order.
    std::vector<EmojiCategory> categories{allEmojiCategories.begin(), allEmojiCategories.end()};
    bool offerSkinTones = true;
    // The tone to start with, kept by the picker's owner between openings (reported through
    // the delegate when the user changes it); none given: defaultSkinTone.
    std::optional<EmojiSkinTone> selectedSkinTone;
    EmojiSkinTone defaultSkinTone = EmojiSkinTone::none;
};

// The picker's texts.
struct EmojiPickerTexts {
    QString searchPlaceholder = QStringLiteral("Search");
    QString searchResultsTitle = QStringLiteral("Search results");
    QString noResultsTitle = QStringLiteral("No emoji found");
    QString randomButtonTitle = QStringLiteral("Random");
    QString resetButtonTitle = QStringLiteral("Reset");
    // Each category's title; a category without one shows its group name.
    std::map<EmojiCategory, QString> categoryTitles;
};

// The picker's colours and font (its owner's palette).
struct EmojiPickerAppearance {
    QColor sheetBackground{255, 255, 255};
    QColor fieldBackground{238, 238, 240};
    QColor primaryText{0, 0, 0};
    QColor secondaryText{110, 110, 115};
    QColor placeholder{150, 150, 155};
    QColor highlight{0, 0, 0, 18};
    QColor separator{225, 225, 228};
    QColor accent{0, 122, 255};
    // The family (and weight) of the picker's texts; sizes are the picker's own.
    QFont font;
};
