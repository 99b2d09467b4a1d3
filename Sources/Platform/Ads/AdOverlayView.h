#pragma once

#include "AdCreative.h"

#include <QWidget>

class QPushButton;
class QSvgRenderer;

// The full-window face of a presented ad: a dark backdrop over the whole window, a card with
// the creative's picture and texts, an "Ad" badge and a close button. It follows the window's
// size while it is shown.
class AdOverlayView : public QWidget {
    Q_OBJECT
public:
    AdOverlayView(AdCreative creative, QWidget* window);

    void showOver(QWidget* window);
    QPushButton* closeButton() const { return closeButtonView; }

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF cardRect() const;

    AdCreative creative;
    QSvgRenderer* picture = nullptr;
    QImage bitmap;
    QPushButton* closeButtonView = nullptr;
};
