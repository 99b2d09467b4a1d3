#pragma once

#include "Foundation/Result.h"

#include <mutex>
#include <vector>

// The process-wide audio session the app switches between recording (dictation), playback
// (spoken replies) and ambient (afterwards). The desktop has no such switch; this keeps what
// was asked so that the rest of the program, and its tests, can see it. Safe from any thread.
class AudioSession {
public:
    enum class Category { ambient, playback, record };
    enum class Mode { defaultMode, measurement };
    // Options, or-ed together.
    static constexpr unsigned duckOthers = 1;
    static constexpr unsigned notifyOthersOnDeactivation = 2;

    static AudioSession& shared();

    VoidResult setCategory(Category category, Mode mode, unsigned options = 0);
    VoidResult setActive(bool active, unsigned options = 0);

    Category category() const;
    Mode mode() const;
    unsigned options() const;
    bool isActive() const;
    // Every category set since the last clearHistory(), in order.
    std::vector<Category> categoryHistory() const;
    void clearHistory();

private:
    mutable std::mutex mutex;
    Category currentCategory = Category::ambient;
    Mode currentMode = Mode::defaultMode;
    unsigned currentOptions = 0;
    bool active = false;
    std::vector<Category> history;
};
