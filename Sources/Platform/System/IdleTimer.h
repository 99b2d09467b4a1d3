#pragma once

// The "keep the screen awake" switch. The desktop has no idle timer of the app's own to turn
// off, so this only remembers the setting.
class IdleTimer {
public:
    static IdleTimer& shared();
    void setIdleTimerDisabled(bool disabled) { off = disabled; }
    bool isIdleTimerDisabled() const { return off; }

private:
    IdleTimer() = default;
    bool off = false;
};
