#pragma once

#include <QWidget>

class QAbstractScrollArea;
class QTimer;

namespace ui {

// The thin bar a phone shows while a list moves: drawn over the list's right edge (it takes no
// room and no clicks), it appears when the list moves up or down and goes a moment after it
// stops. Lists that show a scroll bar of their own need none.
class ScrollIndicator : public QWidget {
    Q_OBJECT
public:
    // Follows the area's vertical scroll bar.
    explicit ScrollIndicator(QAbstractScrollArea* area);

    // How long it stays after the last move.
    static constexpr int lingerMs = 900;

    // Where the handle is drawn, in this widget's coordinates: its place along the edge is where
    // the visible part lies in the whole, its length how much of the whole is visible.
    QRect handleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void moved();

    QAbstractScrollArea* area;
    QTimer* hideTimer;
};

}  // namespace ui
