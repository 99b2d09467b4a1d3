#pragma once

#include <QWidget>

class QAbstractScrollArea;
class QScrollBar;
class QTimer;

namespace ui {

// The thin bar a phone shows while a list moves: drawn over the list's edge (it takes no room
// and no clicks), it appears when the list's scroll bar moves and goes a moment after it stops.
// Lists that show a scroll bar of their own need none.
class ScrollIndicator : public QWidget {
    Q_OBJECT
public:
    // Follows the area's vertical and horizontal scroll bars.
    explicit ScrollIndicator(QAbstractScrollArea* area);

    // How long it stays after the last move.
    static constexpr int lingerMs = 900;

    // Where the handle is drawn, in this widget's coordinates: its place along the bar is where
    // the visible part lies in the whole.
    QRect handleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void moved(QScrollBar* bar);
    void place();

    QAbstractScrollArea* area;
    QScrollBar* tracked = nullptr;
    QTimer* hideTimer;
};

}  // namespace ui
