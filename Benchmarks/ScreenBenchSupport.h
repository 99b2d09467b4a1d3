#pragma once

// Pieces the screen benchmarks share: a microphone that is there but never records, and the
// settling of a window on virtual time before a frame is measured.

#include "Audio/AudioCapture.h"
#include "Dispatch/TestScheduler.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QCoreApplication>
#include <QWidget>

namespace benchsupport {

class NoMicrophone : public AudioCapture {
public:
    VoidResult availability() const override { return Unit{}; }
    VoidResult start(Tap) override { return Unit{}; }
    void stop() override {}
    bool isRunning() const override { return false; }
};

// Posted events, due virtual-time work and layout, three rounds: enough for work that schedules
// more work and for layouts that change what is laid out.
inline void settle(QWidget* window, TestScheduler& scheduler) {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        scheduler.runUntilIdle();
        ui::layoutIfNeeded(window);
    }
}

}  // namespace benchsupport
