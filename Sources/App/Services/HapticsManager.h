#pragma once

// A light haptic tap. Desktops have no haptic engine, so an impact is counted instead of felt;
// it happens only while the haptics setting is on. Callable from any thread: the tap itself
// runs on the main queue.
class HapticsManager {
public:
    static void playLightImpact();
    // Impacts fired since the process started.
    static int impactCount();
};
