#pragma once

#include "DevBackend.h"

#include <gtest/gtest.h>

// The dev backend on 127.0.0.1 and a free port, started for one test and stopped with it.
// Long-poll and job timings are shortened so tests stay quick.
class LoopbackBackend : public DevBackend {
public:
    static Options testOptions() {
        Options o;
        o.watchTimeoutSeconds = 0.5;
        o.jobPollsUntilDone = 1;
        // A fixed, tiny configuration document: tests never depend on the shipped defaults.
        o.configPath = "/nonexistent/oxu-test-config.json";
        return o;
    }

    explicit LoopbackBackend(Options options = testOptions()) : DevBackend(std::move(options)) {
        EXPECT_TRUE(start(0)) << "the loopback backend could not bind";
    }
};
