/*
 * Decides when keyboard focus is drawn and draws it. An application-wide filter, installed at
 * startup, records whether the last press was a key or a click or touch, and focusShowsFor
 * combines that with the focus reason. FocusRing is a child overlay on its target that follows the
 * target's focus and resize events and paints the shared ring.
 */
#include "FocusRing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace ui {

namespace {

// One colour for the process: setFocusRingColor changes it for every later paint.
QColor& ringColor() {
    static QColor color(38, 110, 220);
    return color;
}

// Watches the application's input for the kind of the last one.
class LastInput : public QObject {
public:
    bool wasKey = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress: wasKey = true; break;
            case QEvent::MouseButtonPress:
            case QEvent::TouchBegin: wasKey = false; break;
            default: break;
        }
        // Only observes: no event is ever consumed here.
        return QObject::eventFilter(watched, event);
    }
};

// The QPointer lets the tracker be made again if it was destroyed; before the application exists
// this returns null, and lastInputWasKey then answers false.
LastInput* lastInput() {
    static QPointer<LastInput> tracker;
    if (!tracker) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return nullptr;
        tracker = new LastInput;
        tracker->setParent(app);
        app->installEventFilter(tracker);
    }
    return tracker;
}

// Watching from the application's start, so that the first key of a run already counts.
void watchInputFromTheStart() { lastInput(); }
// Runs lastInput once the core application is constructed.
Q_COREAPP_STARTUP_FUNCTION(watchInputFromTheStart)

}  // namespace

bool lastInputWasKey() {
    const LastInput* input = lastInput();
    return input && input->wasKey;
}

bool focusShowsFor(Qt::FocusReason reason) {
    switch (reason) {
        case Qt::ShortcutFocusReason: return true;
        case Qt::MouseFocusReason: return false;
        // Tab, a layer handing the focus on, a window coming back: shown to a person at the keys.
        default: return lastInputWasKey();
    }
}

QColor focusRingColor() { return ringColor(); }

void setFocusRingColor(const QColor& color) { ringColor() = color; }

void paintFocusRing(QPainter& painter, const QRectF& box, double cornerRadius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1.0);
    painter.setPen(QPen(ringColor(), 2));
    painter.setBrush(Qt::NoBrush);
    // The 2-pixel pen is centred on a path inset by 1, so the stroke stays inside box; the radius
    // shrinks by the same 1 to follow the inset, never below 0.
    const double inner = std::max(0.0, cornerRadius - 1);
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), inner, inner);
    painter.restore();
}

FocusRing* FocusRing::attach(QWidget* widget, double cornerRadius) {
    if (!widget) return nullptr;
    // A second attach reuses the existing direct child ring and only takes the new radius.
    if (auto* existing = widget->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly)) {
        existing->radius = cornerRadius;
        return existing;
    }
    return new FocusRing(widget, cornerRadius);
}

FocusRing::FocusRing(QWidget* widget, double cornerRadius) : QWidget(widget), target(widget), radius(cornerRadius) {
    setObjectName(QStringLiteral("ui.focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // Makes sure the input tracker exists even when no focus has been asked about yet.
    lastInput();
    widget->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched != target) return false;
    switch (event->type()) {
        case QEvent::FocusIn:
            if (focusShowsFor(static_cast<QFocusEvent*>(event)->reason())) {
                setGeometry(target->rect());
                show();
                // Over the viewport and whatever the list shows in it.
                raise();
            }
            break;
        case QEvent::FocusOut: hide(); break;
        case QEvent::Resize: setGeometry(target->rect()); break;
        default: break;
    }
    // Never consumes: the target still gets its own focus and resize events.
    return false;
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFocusRing(painter, rect(), radius);
}

}  // namespace ui
