#pragma once

#include <functional>

class QWidget;

namespace ui {

// The position (0 at the start, 1 at rest) of a damped spring after t seconds: the motion a
// phone toolkit gives an animation of that duration, damping ratio and initial velocity
// (in whole distances per second).
double springProgress(double t, double duration, double damping, double velocity);

// Springs a card in from a smaller scale to its full size. A snapshot of the card is drawn
// scaled while it moves; the card itself stays in place, invisible but taking taps, and shows
// again when the spring settles.
void springIn(QWidget* card, double fromScale = 0.8, double duration = 0.6, double damping = 0.3, double velocity = 5,
              std::function<void()> completion = {});

}  // namespace ui
