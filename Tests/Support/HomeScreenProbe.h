#pragma once

#include "Views/TabHome/TabHomeViewController.h"

// The AI tab's process-wide state, which it keeps private: tests reset it between cases.
class HomeScreenProbe {
public:
    static SendButtonState& sendButtonState() { return TabHomeViewController::sendButtonState; }
    static bool& isFirstAppearance() { return TabHomeViewController::isFirstAppearance; }
};
