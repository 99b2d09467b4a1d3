#pragma once

#include "Reactive/Disposable.h"

#include <memory>

// An object whose subscriptions end with it.
class RxObject {
public:
    RxObject() : disposeBag(std::make_unique<rx::DisposeBag>()) {}
    virtual ~RxObject() = default;
    RxObject(const RxObject&) = delete;
    RxObject& operator=(const RxObject&) = delete;

    std::unique_ptr<rx::DisposeBag> disposeBag;
};
