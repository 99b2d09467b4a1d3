#pragma once

#include "Bases/RxObject.h"

class RemoteConfigManagerImpl;

// The root screen's view model: the configuration manager. Making the first one at launch is
// what starts the configuration fetch.
class RootViewModel : public RxObject {
public:
    RootViewModel();
    explicit RootViewModel(RemoteConfigManagerImpl& remoteManager) : remoteManager(remoteManager) {}

    RemoteConfigManagerImpl& remoteManager;
};
