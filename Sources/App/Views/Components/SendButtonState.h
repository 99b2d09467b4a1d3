#pragma once

// The send button's state, kept by the screen that owns the bar (as an integer, starting at 1).
// SendInputButton::setState takes any integer: 0 and unknown values look like send.
enum class SendButtonState : int {
    microphone = 1,  // a tap starts dictation
    recording = 2,   // a tap stops dictation
    send = 3,        // a tap sends
};
