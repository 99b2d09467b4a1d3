#pragma once

#include "AdOutcome.h"
#include "AdRequest.h"
#include "FullScreenAd.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The ad network: started once, then loads app-open and interstitial ads by unit id. A load
// completes on the main scheduler after loadDelay() seconds with an ad, an error, or (when so
// scripted) neither. Every unit gives a house ad by default; tests script other outcomes.
class MobileAds {
public:
    using AppOpenCompletion = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<Error>)>;
    using InterstitialCompletion = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<Error>)>;

    static MobileAds& shared();

    // Starts the network the first time; later calls change nothing. The completion, if any,
    // runs on the main scheduler.
    void start(std::function<void()> completion = {});
    bool isStarted() const;

    void loadAppOpenAd(const std::string& adUnitID, const AdRequest& request, AppOpenCompletion completion);
    void loadInterstitialAd(const std::string& adUnitID, const AdRequest& request, InterstitialCompletion completion);

    // Scripting (tests and local runs).
    void setLoadDelay(double seconds);
    double loadDelay() const;
    // The outcome of every later load of the unit, once queued outcomes are used up.
    void setOutcome(const std::string& adUnitID, AdOutcome outcome);
    // Outcomes of the unit's next loads, one each, before the standing outcome applies again.
    void enqueueOutcomes(const std::string& adUnitID, std::vector<AdOutcome> outcomes);
    // Loads asked for so far, in order, as unit ids.
    std::vector<std::string> loadRequests() const;
    int loadCount(const std::string& adUnitID) const;
    int startCount() const;
    // Back to a network that has not started, with default outcomes and no history.
    void reset();

private:
    MobileAds() = default;
    AdOutcome nextOutcome(const std::string& adUnitID);
    AdCreative nextCreative();

    mutable std::mutex mutex;
    bool started = false;
    int starts = 0;
    double delaySeconds = 0.6;
    std::map<std::string, AdOutcome> standing;
    std::map<std::string, std::deque<AdOutcome>> queued;
    std::vector<std::string> requests;
    std::size_t creativeIndex = 0;
};
