#pragma once

#include "Bases/RxObject.h"

#include <memory>

class ModelManagerImpl;
class RemoteConfigManagerImpl;

// The onboarding view model: the configured onboarding variant, read by the root screen.
class OnboardingViewModel : public RxObject {
public:
    static std::shared_ptr<OnboardingViewModel> shared();
    explicit OnboardingViewModel(RemoteConfigManagerImpl& remoteManager);

    ModelManagerImpl& modelManager;
    RemoteConfigManagerImpl& remoteManager;
};
