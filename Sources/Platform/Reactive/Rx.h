#pragma once

// The reactive toolkit in one include.
#include "BehaviorRelay.h"
#include "Disposable.h"
#include "Observable.h"
#include "Single.h"
