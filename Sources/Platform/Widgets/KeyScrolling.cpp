#include "KeyScrolling.h"

#include "FocusRing.h"
#include "ScrollIndicator.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

namespace ui {

namespace {

// The bar the keys move: the vertical one, or the horizontal one of a list that runs sideways.
QScrollBar* movingBar(QAbstractScrollArea* area) {
    QScrollBar* vertical = area->verticalScrollBar();
    QScrollBar* horizontal = area->horizontalScrollBar();
    if (vertical->maximum() > vertical->minimum() || horizontal->maximum() <= horizontal->minimum()) return vertical;
    return horizontal;
}

// A list that sizes its rows as they come into view grows or shrinks while it moves: going to
// an end is repeated until the end stays where it is.
void moveToEnd(QScrollBar* bar, bool last) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int target = last ? bar->maximum() : bar->minimum();
        if (bar->value() == target) return;
        bar->setValue(target);
    }
}

class KeyScroller : public QObject {
public:
    explicit KeyScroller(QAbstractScrollArea* area) : QObject(area), area(area) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != area) return false;
        // A list given no room (an empty grid) shows nothing, so Tab does not stop on it.
        if (event->type() == QEvent::Resize) area->setFocusPolicy(area->size().isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
        return event->type() == QEvent::KeyPress && scrollByKey(area, static_cast<QKeyEvent*>(event));
    }

private:
    QAbstractScrollArea* area;
};

}  // namespace

bool scrollByKey(QAbstractScrollArea* area, const QKeyEvent* key) {
    if (!area) return false;
    QScrollBar* bar = movingBar(area);
    const QWidget* view = area->viewport();
    const int page = std::max(1, bar->orientation() == Qt::Vertical ? view->height() : view->width());
    // Space pages a list as it does a page in a browser, Shift+Space back.
    if (key->key() == Qt::Key_Space && !(key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))) {
        bar->setValue(bar->value() + (key->modifiers() & Qt::ShiftModifier ? -page : page));
        return true;
    }
    // Combinations with Shift, Ctrl or Alt belong to whoever defines them.
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    switch (key->key()) {
    case Qt::Key_PageUp: bar->setValue(bar->value() - page); return true;
    case Qt::Key_PageDown: bar->setValue(bar->value() + page); return true;
    case Qt::Key_Home: moveToEnd(bar, false); return true;
    case Qt::Key_End: moveToEnd(bar, true); return true;
    default: return false;
    }
}

void enableKeyScrolling(QAbstractScrollArea* area) {
    if (!area) return;
    // A click anywhere in the list, or Tab, gives it the keys; a ring shows a focus Tab gave.
    area->setFocusPolicy(Qt::StrongFocus);
    FocusRing::attach(area);
    area->installEventFilter(new KeyScroller(area));
    new ScrollIndicator(area);
}

}  // namespace ui
