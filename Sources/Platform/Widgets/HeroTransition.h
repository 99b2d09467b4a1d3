#pragma once

class QWidget;

namespace ui {

// The shared-element morph: for each view of `from` whose hero id a view of `to` also carries,
// a snapshot moves and resizes from the old place to the new one while cross-fading into the
// new view's look. Returns false when no pair was found (the caller then slides instead).
class HeroTransition {
public:
    static bool run(QWidget* host, QWidget* from, QWidget* to, int durationMs);
};

}  // namespace ui
