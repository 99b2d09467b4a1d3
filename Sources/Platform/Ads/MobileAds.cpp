/*
 * Answers ad loads from scripted outcomes: each load records its unit id, takes that unit's next
 * queued outcome, else its standing outcome, else success, and pairs it with the next creative in
 * rotation. The answer reaches the completion on the main scheduler after the current delay, as an
 * ad, an error or neither. All shared state sits behind one mutex, which the scheduled delivery
 * never takes.
 */
#include "MobileAds.h"

#include "Dispatch/Schedulers.h"

#include <algorithm>

MobileAds& MobileAds::shared() {
    static MobileAds instance;
    return instance;
}

// Only the first call since construction or reset() sets started and counts; the completion is
// scheduled on every call, outside the lock, even when the network had already started.
void MobileAds::start(std::function<void()> completion) {
    {
        std::lock_guard lock(mutex);
        if (!started) {
            started = true;
            ++starts;
        }
    }
    if (completion) Schedulers::main()->schedule(std::move(completion));
}

bool MobileAds::isStarted() const {
    std::lock_guard lock(mutex);
    return started;
}

int MobileAds::startCount() const {
    std::lock_guard lock(mutex);
    return starts;
}

// Negative delays clamp to zero: -1 becomes 0.
void MobileAds::setLoadDelay(double seconds) {
    std::lock_guard lock(mutex);
    delaySeconds = std::max(0.0, seconds);
}

double MobileAds::loadDelay() const {
    std::lock_guard lock(mutex);
    return delaySeconds;
}

void MobileAds::setOutcome(const std::string& adUnitID, AdOutcome outcome) {
    std::lock_guard lock(mutex);
    standing[adUnitID] = std::move(outcome);
}

void MobileAds::enqueueOutcomes(const std::string& adUnitID, std::vector<AdOutcome> outcomes) {
    std::lock_guard lock(mutex);
    auto& queue = queued[adUnitID];
    for (auto& outcome : outcomes) queue.push_back(std::move(outcome));
}

std::vector<std::string> MobileAds::loadRequests() const {
    std::lock_guard lock(mutex);
    return requests;
}

// Counts every load asked for the unit since the last reset(), whatever its outcome.
int MobileAds::loadCount(const std::string& adUnitID) const {
    std::lock_guard lock(mutex);
    return int(std::count(requests.begin(), requests.end(), adUnitID));
}

// Restores the member defaults, including the 0.6-second delay and the first creative.
void MobileAds::reset() {
    std::lock_guard lock(mutex);
    started = false;
    starts = 0;
    delaySeconds = 0.6;
    standing.clear();
    queued.clear();
    requests.clear();
    creativeIndex = 0;
}

// The request is recorded before any outcome is looked up, so a load counts even when it falls
// back to the default success. Queued outcomes win over the standing one.
AdOutcome MobileAds::nextOutcome(const std::string& adUnitID) {
    std::lock_guard lock(mutex);
    requests.push_back(adUnitID);
    if (auto it = queued.find(adUnitID); it != queued.end() && !it->second.empty()) {
        AdOutcome outcome = std::move(it->second.front());
        it->second.pop_front();
        return outcome;
    }
    auto it = standing.find(adUnitID);
    return it != standing.end() ? it->second : AdOutcome::success();
}

// Rotates through the creatives across both ad kinds: with three, loads 1 to 4 get creatives 0, 1,
// 2, 0.
AdCreative MobileAds::nextCreative() {
    const auto& creatives = AdCreative::all();
    std::lock_guard lock(mutex);
    return creatives[creativeIndex++ % creatives.size()];
}

namespace {
// The outcome and creative are copied into the callback, so later scripting cannot change a load
// already made. AppOpenAd gets the appOpen format, any other type interstitial.
template <class AdType, class Completion>
void deliver(double delay, const std::string& unit, AdOutcome outcome, AdCreative creative, Completion completion) {
    Schedulers::main()->scheduleAfter(delay, [unit, outcome, creative, completion] {
        switch (outcome.load) {
            case AdOutcome::Load::ad:
                completion(std::make_shared<AdType>(std::is_same_v<AdType, AppOpenAd> ? AdFormat::appOpen : AdFormat::interstitial,
                                                    unit, creative, outcome.presentation, outcome.presentError),
                           std::nullopt);
                break;
            case AdOutcome::Load::error:
                completion(nullptr, outcome.loadError);
                break;
            case AdOutcome::Load::nothing:
                completion(nullptr, std::nullopt);
                break;
        }
    });
}
}  // namespace

// A creative is taken even when the outcome carries no ad, so every load advances the rotation.
void MobileAds::loadAppOpenAd(const std::string& adUnitID, const AdRequest&, AppOpenCompletion completion) {
    AdOutcome outcome = nextOutcome(adUnitID);
    deliver<AppOpenAd>(loadDelay(), adUnitID, std::move(outcome), nextCreative(), std::move(completion));
}

void MobileAds::loadInterstitialAd(const std::string& adUnitID, const AdRequest&, InterstitialCompletion completion) {
    AdOutcome outcome = nextOutcome(adUnitID);
    deliver<InterstitialAd>(loadDelay(), adUnitID, std::move(outcome), nextCreative(), std::move(completion));
}
