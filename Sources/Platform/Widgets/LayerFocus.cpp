#include "LayerFocus.h"

#include "FocusDrop.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace ui {

namespace {

bool within(const QWidget* root, const QWidget* widget) { return widget && (widget == root || root->isAncestorOf(widget)); }

bool takesTab(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

// The next widget of the layer's focus chain that Tab (or Shift+Tab) reaches after from, going
// round within the layer; nullptr when none but from takes the focus.
QWidget* nextWithin(QWidget* layer, QWidget* from, bool forward) {
    for (QWidget* w = forward ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain())
        if (within(layer, w) && takesTab(w)) return w;
    return nullptr;
}

// Lives as the layer's child and watches it being shown and hidden.
class LayerFocus : public QObject {
public:
    LayerFocus(QWidget* layer, std::function<QWidget*()> target) : QObject(layer), layer(layer), target(std::move(target)) {
        setObjectName(QStringLiteral("ui.layerFocus"));
        layer->installEventFilter(this);
    }

    void setTarget(std::function<QWidget*()> value) { target = std::move(value); }

    void take() {
        QWidget* focused = QApplication::focusWidget();
        if (!within(layer, focused)) before = focused;
        holding = true;
        // Tab goes round the layer's own controls while it shows, as in a dialog.
        qApp->installEventFilter(this);
        QWidget* into = target ? target() : nullptr;
        if (into && into->isVisible() && into->isEnabled() && !within(into, QApplication::focusWidget()))
            into->setFocus(Qt::OtherFocusReason);
    }

    void giveBack() {
        if (!holding) return;
        holding = false;
        qApp->removeEventFilter(this);
        QPointer<QWidget> previous = std::exchange(before, nullptr);
        QWidget* focused = QApplication::focusWidget();
        // Something outside the layer that took the focus meanwhile keeps it.
        if (focused && !within(layer, focused)) return;
        if (previous && previous->isVisible() && previous->isEnabled() && previous->window() == layer->window()) {
            previous->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Hiding a widget with the focus would hand it on as Tab does, ringing whatever is next.
        dropFocusWithin(layer);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) return keepTabWithin(static_cast<QKeyEvent*>(event));
        if (watched != layer) return false;
        // Only the layer's own show and hide count: its screen leaving and coming back shows and
        // hides it too, and then the focus goes with the screen.
        if (event->type() == QEvent::Show && !holding) take();
        else if (event->type() == QEvent::Hide && layer->isHidden()) giveBack();
        return false;
    }

private:
    bool keepTabWithin(const QKeyEvent* key) {
        const bool tab = key->key() == Qt::Key_Tab && !(key->modifiers() & ~Qt::ShiftModifier);
        const bool backtab = key->key() == Qt::Key_Backtab || (tab && (key->modifiers() & Qt::ShiftModifier));
        if (!tab && !backtab) return false;
        QWidget* focused = QApplication::focusWidget();
        if (!within(layer, focused)) return false;
        if (QWidget* next = nextWithin(layer, focused, !backtab))
            next->setFocus(backtab ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    }

    QWidget* layer;
    std::function<QWidget*()> target;
    QPointer<QWidget> before;
    bool holding = false;
};

LayerFocus* focusOf(QWidget* layer) {
    return layer ? layer->findChild<LayerFocus*>(QStringLiteral("ui.layerFocus"), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

void holdFocusWhileShown(QWidget* layer, std::function<QWidget*()> target) {
    if (!layer) return;
    if (LayerFocus* existing = focusOf(layer)) return existing->setTarget(std::move(target));
    new LayerFocus(layer, std::move(target));
}

void handFocusBack(QWidget* layer) {
    if (LayerFocus* focus = focusOf(layer)) focus->giveBack();
}

}  // namespace ui
