/*
 * Hands out one shared view model that holds references to the shared model manager and the shared
 * remote-config manager.
 */
#include "OnboardingViewModel.h"

#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"

std::shared_ptr<OnboardingViewModel> OnboardingViewModel::shared() {
    // This is a function-local static, so it is built on the first call only and C++ makes that
    // first initialisation thread-safe.
    static const auto instance = std::make_shared<OnboardingViewModel>(RemoteConfigManagerImpl::shared());
    return instance;
}

OnboardingViewModel::OnboardingViewModel(RemoteConfigManagerImpl& remoteManager)
    : modelManager(ModelManagerImpl::shared()), remoteManager(remoteManager) {}
