#pragma once

// The send button's state, kept by the screen that owns the bar; the numbers are the stored ones.
// SendInputButton::setState shows any other value (0, a number this build does not know) as send.
enum class SendButtonState : int {
    microphone = 1,  // a tap starts dictation
    recording = 2,   // a tap stops dictation
    send = 3,        // a tap sends
};
