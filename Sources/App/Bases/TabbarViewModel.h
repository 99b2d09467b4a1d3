#pragma once

#include "RxObject.h"

class ModelManagerImpl;

// The generic view model every base screen and the tab bar hold: the way to the app-wide relays.
// (It derives from BaseViewModel once the base view model lands; it needs nothing of it yet.)
class TabbarViewModel : public RxObject {
public:
    static TabbarViewModel& shared();

    ModelManagerImpl& modelManager;

private:
    TabbarViewModel();
};
