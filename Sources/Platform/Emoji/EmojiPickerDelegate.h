#pragma once

#include "EmojiSkinTone.h"

#include <QString>

#include <optional>

class EmojiPickerViewController;

// What the picker hands its owner: the whole sequence, a chosen skin tone included.
struct EmojiPick {
    QString text;
    QString name;
};

// The picker's owner. Only the pick must be answered; the rest have defaults.
class EmojiPickerDelegate {
public:
    virtual ~EmojiPickerDelegate() = default;
    // An emoji was picked, or none (the reset button).
    virtual void emojiPickerDidSelect(EmojiPickerViewController& picker, const std::optional<EmojiPick>& emoji) = 0;
    // Whether the picker closes itself after a pick.
    virtual bool emojiPickerShouldDismissAfterSelection(EmojiPickerViewController&) { return true; }
    // The user chose another skin tone; the owner keeps it for the next opening.
    virtual void emojiPickerDidChangeSkinTone(EmojiPickerViewController&, EmojiSkinTone) {}
};
