#include "LayerFocus.h"

#include "FocusDrop.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace ui {

namespace {

bool within(const QWidget* root, const QWidget* widget) { return widget && (widget == root || root->isAncestorOf(widget)); }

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
        QWidget* into = target ? target() : nullptr;
        if (into && into->isVisible() && into->isEnabled() && !within(into, QApplication::focusWidget()))
            into->setFocus(Qt::OtherFocusReason);
    }

    void giveBack() {
        if (!holding) return;
        holding = false;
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
