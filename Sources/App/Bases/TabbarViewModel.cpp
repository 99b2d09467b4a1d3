/*
 * Builds the one shared tab bar view model, bound to the shared model manager.
 */
#include "TabbarViewModel.h"

#include "Services/ModelManagerImpl.h"

TabbarViewModel& TabbarViewModel::shared() {
    static TabbarViewModel viewModel;
    return viewModel;
}

TabbarViewModel::TabbarViewModel() : modelManager(ModelManagerImpl::shared()) {}
