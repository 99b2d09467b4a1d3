#include "TabbarViewModel.h"

TabbarViewModel& TabbarViewModel::shared() {
    static TabbarViewModel viewModel;
    return viewModel;
}

TabbarViewModel::TabbarViewModel() : modelManager(seam::ModelManager::shared()) {}
