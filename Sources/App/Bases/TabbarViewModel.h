#pragma once

#include "BaseViewModel.h"

class ModelManagerImpl;

// The view model every base screen and the tab bar hold: the way to the app-wide relays.
class TabbarViewModel : public BaseViewModel {
public:
    static TabbarViewModel& shared();

    ModelManagerImpl& modelManager;

private:
    TabbarViewModel();
};
