/*
 * Counts light haptic impacts on the main queue, but only while the user's haptic setting is on.
 */
#include "HapticsManager.h"

#include "UserDefaultService.h"

#include "Dispatch/Schedulers.h"

#include <atomic>

namespace {
std::atomic<int> impacts{0};
}

void HapticsManager::playLightImpact() {
    dispatchMain([] {
        if (!UserDefaultService::shared().isOnHaptic()) return;
        impacts.fetch_add(1);
    });
}

int HapticsManager::impactCount() { return impacts.load(); }
