/*
 * Shared setup for the ad tests. Each test starts with the shared MobileAds and ConsentInformation
 * reset, scripted loads answering after 1 s of virtual time, consent granted, and a shown 393×760
 * window to present over. Every log line goes into logs. TearDown restores the earlier log sink
 * and resets both singletons again, so no state leaks into the next test. StreamRecord subscribes
 * to a Boolean stream and tallies values, errors and completions, so a test can check both what a
 * stream delivered and how it ended.
 */
#pragma once

#include "Ads/MobileAds.h"
#include "Consent/ConsentInformation.h"
#include "Foundation/Log.h"
#include "Reactive/Rx.h"
#include "VirtualTime.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// What a Boolean stream delivered: its values and how it ended.
struct StreamRecord {
    std::vector<bool> values;
    int completions = 0;
    int errors = 0;

    static std::shared_ptr<StreamRecord> subscribe(const rx::Observable<bool>& stream, rx::DisposeBag& bag) {
        // All three handlers share the record, which keeps it alive for as long as the
        // subscription held in bag can still call them.
        auto record = std::make_shared<StreamRecord>();
        stream
            .subscribe([record](const bool& value) { record->values.push_back(value); },
                       [record](const Error&) { ++record->errors; }, [record] { ++record->completions; })
            .disposedBy(bag);
        return record;
    }
    // Needs exactly one completion and no error, so a stream that is still running fails even when
    // its values match. endedWith({}) means the stream completed without delivering any value.
    bool endedWith(std::vector<bool> expected) const { return values == expected && completions == 1 && errors == 0; }
};

// Virtual time, a scripted network that answers after 1 s, consent given, a shown window to
// present over, and the console lines of the test.
class AdsTestFixture : public ::testing::Test {
protected:
    void SetUp() override {
        MobileAds::shared().reset();
        // The tests advance virtual time by 1 s to let a scripted load land.
        MobileAds::shared().setLoadDelay(1);
        ConsentInformation::shared().reset();
        ConsentInformation::shared().storeAnswer(ConsentInformation::Answer::granted);
        window.resize(393, 760);
        window.show();
        // The sink captures this, so TearDown must put the saved sink back before the fixture goes
        // away.
        previousSink = oxulog::setSink([this](std::string_view line) { logs.emplace_back(line); });
    }
    void TearDown() override {
        oxulog::setSink(previousSink);
        MobileAds::shared().reset();
        ConsentInformation::shared().reset();
    }

    bool logged(const std::string& line) const { return std::find(logs.begin(), logs.end(), line) != logs.end(); }
    int loads(const std::string& unit) const { return MobileAds::shared().loadCount(unit); }

    VirtualTime time;
    QWidget window;
    std::vector<std::string> logs;
    rx::DisposeBag bag;
    oxulog::Sink previousSink;
};
