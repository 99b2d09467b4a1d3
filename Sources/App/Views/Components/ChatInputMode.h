#pragma once

// The input bar's mode, kept by the screen that owns the bar (its numbers start at 1).
enum class ChatInputMode : int {
    collapsed = 1,  // keyboard closed, nothing typed: the open-keyboard placeholder shows
    typing = 2,     // the text entry shows and grows with its text
    editing = 3,    // as typing, with the "Editing message" banner above
};
