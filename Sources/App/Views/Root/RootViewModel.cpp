/*
 * Binds the default view model to the shared configuration manager.
 */
#include "RootViewModel.h"

#include "Services/RemoteConfigManagerImpl.h"

RootViewModel::RootViewModel() : remoteManager(RemoteConfigManagerImpl::shared()) {}
