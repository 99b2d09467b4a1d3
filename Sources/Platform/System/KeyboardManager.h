#pragma once

// Keeping text inputs above the on-screen keyboard. A desktop keyboard covers nothing, so the
// settings are only remembered.
class KeyboardManager {
public:
    static KeyboardManager& shared();

    bool enable = false;
    bool shouldResignOnTouchOutside = false;
    bool enableAutoToolbar = false;
    double keyboardDistanceFromTextField = 10;
    bool shouldShowToolbarPlaceholder = true;

private:
    KeyboardManager() = default;
};
