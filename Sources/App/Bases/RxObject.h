#pragma once

#include "Reactive/Rx.h"

// A plain object that owns a dispose bag: its subscriptions end when it goes away.
class RxObject {
public:
    RxObject() = default;
    RxObject(const RxObject&) = delete;
    RxObject& operator=(const RxObject&) = delete;
    virtual ~RxObject() = default;

    rx::DisposeBag disposeBag;
};
