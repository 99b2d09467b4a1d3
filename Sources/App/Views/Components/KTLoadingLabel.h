#pragma once

#include "Reactive/Rx.h"
#include "Widgets/Label.h"

// A label that shows a fixed text followed by a part typed out one character per tick, and
// optionally erased again ("Loading" + "...").
class KTLoadingLabel : public ui::Label {
    Q_OBJECT
public:
    enum class StringType { fullString, staticString, animateString };
    enum class AnimationType { defaults, reverse };

    KTLoadingLabel(const QString& staticText, const QString& animateText);
    explicit KTLoadingLabel(QWidget* parent = nullptr);
    ~KTLoadingLabel() override;

    double timerInterval = 1.0;
    bool repeats = true;
    bool autoAnimated = false;
    StringType stringType = StringType::fullString;
    AnimationType animationType = AnimationType::defaults;
    bool isReversing = false;

    QString staticText() const { return staticPart; }
    void setStaticText(const QString& text);
    QString animateText() const { return animatePart; }
    void setAnimateText(const QString& text);
    double textSize() const { return fontSize; }
    void setTextSize(double size);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return timerRunning; }
    // One tick of the timer (public so the timer and tests drive the same step).
    void timerAction();

private:
    void setup();
    void updateText();
    void scheduleTick();

    QString staticPart;
    QString animatePart;
    double fontSize = 16;
    rx::SerialDisposable timer;
    bool timerRunning = false;
};
