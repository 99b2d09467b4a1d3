#pragma once

// The screen whose navigation stack receives the settings screen that PopupActionSetting
// opens. Implementers must be ui::ViewController objects; the popup holds them weakly.
class PopupActionSettingDelegate {
public:
    virtual ~PopupActionSettingDelegate() = default;
};
