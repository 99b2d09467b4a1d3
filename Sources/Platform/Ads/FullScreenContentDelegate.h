#pragma once

#include "Foundation/Error.h"

class FullScreenAd;

// Told about one presentation of a full-screen ad, on the main thread. Each presentation ends
// with exactly one of adDidDismissFullScreenContent or didFailToPresentFullScreenContent.
class FullScreenContentDelegate {
public:
    virtual ~FullScreenContentDelegate() = default;

    virtual void adDidRecordImpression(FullScreenAd&) {}
    virtual void adWillPresentFullScreenContent(FullScreenAd&) {}
    virtual void adDidDismissFullScreenContent(FullScreenAd&) {}
    virtual void didFailToPresentFullScreenContent(FullScreenAd&, const Error&) {}
};
