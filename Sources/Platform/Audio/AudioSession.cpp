/*
 * Records the requested audio category, mode, options and activity under one mutex and keeps a
 * history of categories. Every setter succeeds and nothing reaches a real device.
 */
#include "AudioSession.h"

AudioSession& AudioSession::shared() {
    static AudioSession session;
    return session;
}

VoidResult AudioSession::setCategory(Category category, Mode mode, unsigned options) {
    std::lock_guard lock(mutex);
    currentCategory = category;
    currentMode = mode;
    currentOptions = options;
    // Every call appends, even when the category repeats: setting playback twice leaves two
    // entries.
    history.push_back(category);
    return Unit{};
}

// The activation options are accepted and ignored.
VoidResult AudioSession::setActive(bool newActive, unsigned) {
    std::lock_guard lock(mutex);
    active = newActive;
    return Unit{};
}

AudioSession::Category AudioSession::category() const {
    std::lock_guard lock(mutex);
    return currentCategory;
}

AudioSession::Mode AudioSession::mode() const {
    std::lock_guard lock(mutex);
    return currentMode;
}

unsigned AudioSession::options() const {
    std::lock_guard lock(mutex);
    return currentOptions;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex);
    return active;
}

std::vector<AudioSession::Category> AudioSession::categoryHistory() const {
    std::lock_guard lock(mutex);
    return history;
}

void AudioSession::clearHistory() {
    std::lock_guard lock(mutex);
    history.clear();
}
