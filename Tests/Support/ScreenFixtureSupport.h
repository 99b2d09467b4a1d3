#pragma once

// Set-up the screen fixtures share: the configuration manager's first configuration, and the
// service client pointed at the loopback backend.

#include "EventLoop.h"
#include "LoopbackBackend.h"
#include "VirtualTime.h"

#include "Services/RemoteConfigManagerImpl.h"

namespace screenfixture {

// Runs virtual time until the configuration manager has its first configuration; whether it came.
// Fixtures that set every value they need afterwards may go on without it.
inline bool awaitConfiguration(VirtualTime& time, int timeoutMs = 3000) {
    auto& config = RemoteConfigManagerImpl::shared();
    return waitUntil(
        [&] {
            time.runUntilIdle();
            return config.didGetConfigPublisher.value();
        },
        timeoutMs);
}

// Chat, token, image and speech requests go to the backend, with the keys it expects.
inline void pointServicesAt(const LoopbackBackend& backend) {
    auto& config = RemoteConfigManagerImpl::shared();
    config.apiEndpointPublisher.accept(
        APIEndPointModel{backend.url("/chat"), backend.url("/token"), backend.url("/flux"), backend.url("/tts")});
    config.apiKeyPublisher.accept(APIKeyModel{"chat-key", "image-key"});
    config.isUsingLocalKeyPublisher.accept(false);
}

}  // namespace screenfixture
