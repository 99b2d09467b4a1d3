/*
 * Test delegate that appends one string per callback to events, so tests can compare whole
 * callback sequences with ==. A failure is stored as "failed: " followed by the error message.
 */
#pragma once

#include "Ads/FullScreenContentDelegate.h"

#include <string>
#include <vector>

// Writes down every callback it hears, in order.
struct RecordingAdDelegate : FullScreenContentDelegate {
    // Holds the callbacks in the order received, and is never cleared by the delegate.
    std::vector<std::string> events;

    void adDidRecordImpression(FullScreenAd&) override { events.push_back("impression"); }
    void adWillPresentFullScreenContent(FullScreenAd&) override { events.push_back("willPresent"); }
    void adDidDismissFullScreenContent(FullScreenAd&) override { events.push_back("dismissed"); }
    void didFailToPresentFullScreenContent(FullScreenAd&, const Error& error) override {
        events.push_back("failed: " + error.message);
    }
};
