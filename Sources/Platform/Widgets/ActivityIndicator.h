#pragma once

#include "View.h"

class QVariantAnimation;

namespace ui {

// The numbered animation kinds an indicator draws; any other number draws the spinning arc.
enum class ActivityIndicatorType : int {
    pulsingDots = 4,     // three dots pulsing in turn
    spreadingRings = 16, // rings spreading out (a listening pulse)
    risingDots = 17,     // three dots rising and falling
    levelBars = 25,      // bars of a level meter (speaking)
    spinningArc = 33,
};

// An animated activity indicator of one kind, in one colour. The drawing fits the view's
// rectangle less the padding.
class ActivityIndicator : public View {
    Q_OBJECT
public:
    explicit ActivityIndicator(ActivityIndicatorType kind = ActivityIndicatorType::spinningArc, QWidget* parent = nullptr);

    ActivityIndicatorType kind() const { return type; }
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
    ActivityIndicatorType type;
    QColor tint = Qt::black;
    double padding = 0;
    double phase = 0;
    bool animating = false;
    bool hidesWhenStopped = true;
    QVariantAnimation* animation;
};

}  // namespace ui
