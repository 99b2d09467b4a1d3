#pragma once

#include "Reactive/Rx.h"

#include <vector>

class QWidget;

// The tab bar's dimming belongs to the shared popups that asked for it: showTabbarPopupPublisher
// is true while at least one of them holds it. A popup lets go when it is hidden, and also when it
// goes without being hidden (deleted with its screen or with the window), so no dimming outlives
// the popup that asked for it, and one popup closing leaves another's dimming in place. Every
// hold and every letting go sends the value now due.
class TabbarDimming {
public:
    // Over the data manager's relay.
    static TabbarDimming& shared();

    // popup shows over its screen: it holds the dimming (once, however often it is shown) until
    // it is hidden or deleted.
    void hold(QWidget* popup);
    bool isHeld() const { return !holds.empty(); }

private:
    class Hold;
    explicit TabbarDimming(rx::BehaviorRelay<bool> publisher);
    void release(Hold* hold);

    rx::BehaviorRelay<bool> publisher;
    std::vector<Hold*> holds;
};
