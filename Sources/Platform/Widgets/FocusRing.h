#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace ui {

// Whether the person's last input was a key (rather than a click or a touch).
bool lastInputWasKey();

// Whether a focus that arrived for `reason` is shown: one moved by the keyboard (Tab, a
// shortcut), or one the program handed over (a layer opening on its default button, a field
// given the keys) while the person works with the keyboard. A focus a click gave shows nothing.
bool focusShowsFor(Qt::FocusReason reason);

// The ring every control that has a shown focus draws around itself (or its marked part).
QColor focusRingColor();
void setFocusRingColor(const QColor& color);
void paintFocusRing(QPainter& painter, const QRectF& box, double cornerRadius);

// The ring drawn over a widget whose own painting its children cover (a list under its
// viewport): it shows while the widget has the focus and focusShowsFor its reason, and takes no
// clicks and no room.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    static FocusRing* attach(QWidget* widget, double cornerRadius = 0);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRing(QWidget* widget, double cornerRadius);

    QWidget* target;
    double radius;
};

}  // namespace ui
