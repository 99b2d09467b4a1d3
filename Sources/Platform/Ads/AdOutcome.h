#pragma once

#include "Foundation/Error.h"

// What the network does with one load of a unit, and with the presentation of the ad it gives.
// The default outcome is an ad that shows and closes when the user closes it.
struct AdOutcome {
    enum class Load { ad, error, nothing };  // nothing: neither an ad nor an error
    enum class Presentation { shows, fails, stalls };  // stalls: no callback ever follows

    Load load = Load::ad;
    Error loadError{"MobileAds", 1, "No fill."};
    Presentation presentation = Presentation::shows;
    Error presentError{"MobileAds", 2, "The ad could not be presented."};

    static AdOutcome success() { return {}; }
    static AdOutcome failure(Error error) {
        AdOutcome outcome;
        outcome.load = Load::error;
        outcome.loadError = std::move(error);
        return outcome;
    }
    static AdOutcome nothing() {
        AdOutcome outcome;
        outcome.load = Load::nothing;
        return outcome;
    }
    static AdOutcome failsToPresent(Error error) {
        AdOutcome outcome;
        outcome.presentation = Presentation::fails;
        outcome.presentError = std::move(error);
        return outcome;
    }
    static AdOutcome stallsOnPresent() {
        AdOutcome outcome;
        outcome.presentation = Presentation::stalls;
        return outcome;
    }
};
