#include "TabbarDimming.h"

#include "Services/ModelManagerImpl.h"

#include "Dispatch/MainThread.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace {
const QString holdName = QStringLiteral("tabbarDimming.hold");
}  // namespace

// Lives as the popup's child from its first hold on, and watches it being hidden.
class TabbarDimming::Hold : public QObject {
public:
    Hold(QWidget* popup, TabbarDimming& dimming) : QObject(popup), popup(popup), dimming(dimming) {
        setObjectName(holdName);
        popup->installEventFilter(this);
    }
    // Deleted with the popup: whatever took the popup away, its dimming goes with it.
    ~Hold() override { dimming.release(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the popup's own hide lets go (sent whether or not it was on screen): its screen
        // being covered hides it too, and it still covers the screen when that comes back.
        if (watched == popup && event->type() == QEvent::HideToParent) dimming.release(this);
        return false;
    }

private:
    QWidget* popup;
    TabbarDimming& dimming;
};

TabbarDimming& TabbarDimming::shared() {
    // Never deleted: popups let go of it up to the last moment of the process.
    static auto* dimming = new TabbarDimming(ModelManagerImpl::shared().showTabbarPopupPublisher);
    return *dimming;
}

TabbarDimming::TabbarDimming(rx::BehaviorRelay<bool> publisher) : publisher(std::move(publisher)) {}

void TabbarDimming::hold(QWidget* popup) {
    assertMainThread();
    // The name is ours alone: the child found is the popup's hold.
    auto* hold = static_cast<Hold*>(popup->findChild<QObject*>(holdName, Qt::FindDirectChildrenOnly));
    if (!hold) hold = new Hold(popup, *this);
    if (std::find(holds.begin(), holds.end(), hold) == holds.end()) holds.push_back(hold);
    publisher.accept(true);
}

void TabbarDimming::release(Hold* hold) {
    assertMainThread();
    if (std::erase(holds, hold) == 0) return;
    publisher.accept(isHeld());
}
