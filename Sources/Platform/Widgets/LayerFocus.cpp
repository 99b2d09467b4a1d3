#include "LayerFocus.h"

#include "FocusDrop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace ui {

namespace {

bool within(const QWidget* root, const QWidget* widget) { return widget && (widget == root || root->isAncestorOf(widget)); }

// A widget that passes its focus to another (its proxy) is no stop of its own, as in Qt's chain:
// Shift+Tab from the proxy would otherwise land on it and so on the proxy again.
bool takesTab(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

// Moves the focus to `to` for a key; a layer with one control gets it again, so that it shows
// the focus the key moved as it would after moving on.
void moveFocusByKey(QWidget* from, QWidget* to, Qt::FocusReason reason) {
    if (!to) to = from;
    if (to == from) from->clearFocus();
    to->setFocus(reason);
}

// The next widget of the layer's focus chain that Tab (or Shift+Tab) reaches after from, going
// round within the layer; nullptr when none but from takes the focus.
QWidget* nextWithin(QWidget* layer, QWidget* from, bool forward) {
    for (QWidget* w = forward ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain())
        if (within(layer, w) && takesTab(w)) return w;
    return nullptr;
}

// The first widget of the layer that Tab reaches; nullptr when none does.
QWidget* firstWithin(QWidget* layer) {
    if (takesTab(layer)) return layer;
    return nextWithin(layer, layer, true);
}

// The keys that move the focus or use the focused control.
bool movesOrUsesFocus(int key) {
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: return true;
    default: return false;
    }
}

class LayerFocus;

// Every layer that can hold the focus, and the application's watch over keys and focus moves:
// while a layer holds the focus in a window, keys that move or use the focus stay in the layer
// shown last, and nothing under it takes the focus by Tab or an arrow.
class LayerKeys : public QObject {
public:
    static LayerKeys& shared() {
        static auto* keys = [] {
            auto* made = new LayerKeys;
            qApp->installEventFilter(made);
            return made;
        }();
        return *keys;
    }

    void add(LayerFocus* layer) { layers.push_back(layer); }
    void remove(LayerFocus* layer) {
        std::erase(layers, layer);
        layerWent();
    }
    std::uint64_t tick() { return ++clock; }
    LayerFocus* top(const QWidget* window) const;
    bool hiding(const QWidget* window) const;

    void waitForNoLayer(QWidget* window, QObject* context, std::function<void()> then) {
        waiters.push_back({window, context, std::move(then)});
    }
    // A layer let go of the keys or was deleted: the work waiting for its window looks again once
    // whatever took the layer away has finished.
    void layerWent() {
        if (waiters.empty() || checkQueued) return;
        checkQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            checkQueued = false;
            runWaiters();
        }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Waiter {
        QPointer<QWidget> window;
        QPointer<QObject> context;
        std::function<void()> then;
    };

    // What runs may show a layer of its own: the rest of the same window then waits on.
    void runWaiters() {
        std::vector<Waiter> waiting = std::exchange(waiters, {});
        for (Waiter& waiter : waiting) {
            if (!waiter.window || !waiter.context) continue;
            if (top(waiter.window)) waiters.push_back(std::move(waiter));
            else waiter.then();
        }
    }

    std::vector<LayerFocus*> layers;
    std::vector<Waiter> waiters;
    bool checkQueued = false;
    std::uint64_t clock = 0;
};

// Lives as the layer's child and watches it being shown and hidden.
class LayerFocus : public QObject {
public:
    LayerFocus(QWidget* layer, std::function<QWidget*()> target, FocusBack back)
        : QObject(layer), layer(layer), target(std::move(target)), back(back) {
        setObjectName(QStringLiteral("ui.layerFocus"));
        layer->installEventFilter(this);
        LayerKeys::shared().add(this);
        // A layer shown before it was registered holds the focus from now on.
        if (layer->isVisible()) take();
    }
    ~LayerFocus() override { LayerKeys::shared().remove(this); }

    void setTarget(std::function<QWidget*()> value, FocusBack giveBackTo) {
        target = std::move(value);
        back = giveBackTo;
    }
    void setBefore(QWidget* widget) {
        if (holding) before = widget;
    }

    QWidget* widget() const { return layer; }
    bool isHolding() const { return holding; }
    std::uint64_t shownAt() const { return shown; }
    // Qt hands the focus of a widget being hidden on to the next one, as Tab does; that widget
    // is noted so that the layer's own hide can still give the focus back where it was.
    void noteHandedOn(QWidget* widget) { handedOn = widget; }

    void take() {
        QWidget* focused = QApplication::focusWidget();
        if (!within(layer, focused))
            before = back == FocusBack::anyControl || (focused && focused->testAttribute(Qt::WA_InputMethodEnabled)) ? focused : nullptr;
        holding = true;
        shown = LayerKeys::shared().tick();
        handedOn = nullptr;
        // A layer within it that showed first (a popup presented as a screen) already took it.
        if (within(layer, focused)) return;
        QWidget* into = target ? target() : nullptr;
        if (into && into->isVisible() && into->isEnabled()) into->setFocus(Qt::OtherFocusReason);
    }

    void giveBack() {
        if (!holding) return;
        holding = false;
        LayerKeys::shared().layerWent();
        QPointer<QWidget> previous = std::exchange(before, nullptr);
        QPointer<QWidget> passedOn = std::exchange(handedOn, nullptr);
        QWidget* focused = QApplication::focusWidget();
        const bool leftByHiding = focused && focused == passedOn;
        // Something outside the layer that took the focus meanwhile keeps it.
        if (focused && !within(layer, focused) && !leftByHiding) return;
        if (previous && previous->isVisible() && previous->isEnabled() && previous->window() == layer->window()) {
            previous->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (leftByHiding) return focused->clearFocus();
        // Hiding a widget with the focus would hand it on as Tab does, ringing whatever is next.
        dropFocusWithin(layer);
    }

    // A key that moves or uses the focus, on its way to receiver (the focused widget, or one it
    // travels up to): true when the layer keeps it from going on.
    bool keepKey(QWidget* receiver, const QKeyEvent* key) {
        QWidget* focused = QApplication::focusWidget();
        if (!within(layer, receiver)) {
            // The key was meant for what lies under the layer, or travelled up out of it: it goes
            // no further, and the layer has the keys again.
            if (!within(layer, focused)) comeBack(key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab);
            return true;
        }
        if (receiver != focused) return false;
        const bool tab = key->key() == Qt::Key_Tab && !(key->modifiers() & ~Qt::ShiftModifier);
        const bool backtab = key->key() == Qt::Key_Backtab || (tab && (key->modifiers() & Qt::ShiftModifier));
        if (tab || backtab) {
            // Tab goes round the layer's own controls while it shows, as in a dialog.
            moveFocusByKey(focused, nextWithin(layer, focused, !backtab), backtab ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return true;
        }
        // A button moves the focus on with the arrows: round the layer's controls, like Tab.
        const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up ||
                           key->key() == Qt::Key_Down;
        if (arrow && qobject_cast<QAbstractButton*>(focused)) {
            const bool backward = key->key() == Qt::Key_Left || key->key() == Qt::Key_Up;
            moveFocusByKey(focused, nextWithin(layer, focused, !backward), backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return true;
        }
        return false;
    }

    // Puts the focus back in the layer: on what it names, or on its first control.
    void comeBack(bool byTab) {
        QWidget* into = target ? target() : nullptr;
        if (!into || !into->isVisible() || !into->isEnabled()) into = firstWithin(layer);
        if (into) into->setFocus(byTab ? Qt::TabFocusReason : Qt::OtherFocusReason);
        else if (QWidget* focused = QApplication::focusWidget(); focused && !within(layer, focused)) focused->clearFocus();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != layer) return false;
        // Only the layer's own show and hide count: its screen leaving and coming back shows and
        // hides it too, and then the focus goes with the screen.
        if (event->type() == QEvent::Show && !holding) take();
        else if (event->type() == QEvent::Hide && layer->isHidden()) giveBack();
        return false;
    }

private:
    QWidget* layer;
    std::function<QWidget*()> target;
    FocusBack back;
    QPointer<QWidget> before;
    QPointer<QWidget> handedOn;
    bool holding = false;
    std::uint64_t shown = 0;
};

LayerFocus* LayerKeys::top(const QWidget* window) const {
    LayerFocus* found = nullptr;
    for (LayerFocus* layer : layers) {
        QWidget* widget = layer->widget();
        if (!layer->isHolding() || !widget->isVisible() || widget->window() != window) continue;
        if (!found || layer->shownAt() > found->shownAt()) found = layer;
    }
    return found;
}

bool LayerKeys::hiding(const QWidget* window) const {
    return std::any_of(layers.begin(), layers.end(), [window](const LayerFocus* layer) {
        return layer->isHolding() && layer->widget()->isHidden() && layer->widget()->window() == window;
    });
}

bool LayerKeys::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType() || layers.empty()) return false;
    auto* receiver = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!movesOrUsesFocus(key->key())) return false;
        LayerFocus* layer = top(receiver->window());
        return layer && layer->keepKey(receiver, key);
    }
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) return false;
        QWidget* window = receiver->window();
        // A layer being hidden hands its focus on; its hide gives it back where it was.
        if (hiding(window)) {
            for (LayerFocus* layer : layers)
                if (layer->isHolding() && layer->widget()->isHidden() && layer->widget()->window() == window)
                    layer->noteHandedOn(receiver);
            return false;
        }
        // Nothing under the layer shown last takes the focus by Tab or an arrow, whatever moved it.
        if (LayerFocus* layer = top(window); layer && !within(layer->widget(), receiver)) {
            layer->comeBack(true);
            return true;
        }
    }
    return false;
}

LayerFocus* focusOf(QWidget* layer) {
    return layer ? layer->findChild<LayerFocus*>(QStringLiteral("ui.layerFocus"), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

void holdFocusWhileShown(QWidget* layer, std::function<QWidget*()> target) {
    holdFocusWhileShown(layer, std::move(target), FocusBack::anyControl);
}

void holdFocusWhileShown(QWidget* layer, std::function<QWidget*()> target, FocusBack back) {
    if (!layer) return;
    if (LayerFocus* existing = focusOf(layer)) return existing->setTarget(std::move(target), back);
    new LayerFocus(layer, std::move(target), back);
}

void handFocusBack(QWidget* layer) {
    if (LayerFocus* focus = focusOf(layer)) focus->giveBack();
}

void giveFocusBackTo(QWidget* layer, QWidget* widget) {
    if (LayerFocus* focus = focusOf(layer)) focus->setBefore(widget);
}

bool isLayerShown(const QWidget* window) { return window && LayerKeys::shared().top(window) != nullptr; }

void whenNoLayerShown(QWidget* window, QObject* context, std::function<void()> then) {
    if (!window || !context || !then) return;
    if (!isLayerShown(window)) return then();
    LayerKeys::shared().waitForNoLayer(window, context, std::move(then));
}

}  // namespace ui
