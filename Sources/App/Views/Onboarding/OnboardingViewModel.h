#pragma once

#include "Bases/RxObject.h"
#include "Bases/ShellSeams.h"

#include <memory>

class RemoteConfigManagerImpl;

// The onboarding view model: the configured onboarding variant, read by the root screen.
class OnboardingViewModel : public RxObject {
public:
    static std::shared_ptr<OnboardingViewModel> shared();
    explicit OnboardingViewModel(RemoteConfigManagerImpl& remoteManager);

    seam::ModelManager& modelManager;
    RemoteConfigManagerImpl& remoteManager;
};
