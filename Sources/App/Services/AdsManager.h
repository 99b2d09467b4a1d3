#pragma once

// The ads view model. It holds nothing of its own; the interstitial service makes sure it
// exists before it reads the ads rule.
class AdsManager {
public:
    static AdsManager& shared();

private:
    AdsManager() = default;
};
