#pragma once

#include "View.h"

class QVariantAnimation;

namespace ui {

// An animated activity indicator of a numbered kind, in one colour:
//   4  three dots pulsing in turn          16 rings spreading out (a listening pulse)
//   17 three dots rising and falling       25 bars of a level meter (speaking)
//   33 a spinning arc; any other kind draws the arc too.
// The drawing fits the view's rectangle less the padding.
class ActivityIndicator : public View {
    Q_OBJECT
public:
    explicit ActivityIndicator(int kind = 33, QWidget* parent = nullptr);

    int kind() const { return type; }
    void setColor(const QColor& color);
    QColor color() const { return tint; }
    void setPadding(double padding);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating; }
    // Hidden while stopped (the default), as the screens expect.
    void setHidesWhenStopped(bool hides);

    // For still pictures: draw the animation at this phase (0..1) instead of the running one.
    void setPhase(double phase);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int type;
    QColor tint = Qt::black;
    double padding = 0;
    double phase = 0;
    bool animating = false;
    bool hidesWhenStopped = true;
    QVariantAnimation* animation;
};

}  // namespace ui
