#pragma once

#include "Bases/BaseViewModel.h"

#include <memory>

// The service client's shared view model: the token policy and request analytics for requests
// that no screen owns.
class APIManager : public BaseViewModel {
public:
    static std::shared_ptr<APIManager> shared();
};
