/*
 * Drives a label that shows a static part and then types the animated part one grapheme per tick,
 * optionally erasing it again. startAnimation resets the label to the static text and schedules a
 * tick on the main scheduler every timerInterval. Each tick runs timerAction, which derives the
 * next step from how many graphemes the label shows now, and schedules the next tick while the
 * animation runs. stopAnimation cancels the pending tick through the serial disposable and
 * restores the text that stringType selects.
 */
#include "KTLoadingLabel.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "StringPrefix.h"
#include "Widgets/Graphemes.h"

#include <QFontDatabase>

KTLoadingLabel::KTLoadingLabel(const QString& staticText, const QString& animateText) : ui::Label(nullptr) {
    staticPart = staticText;
    animatePart = animateText;
    setup();
}

KTLoadingLabel::KTLoadingLabel(QWidget* parent) : ui::Label(parent) { setup(); }

// Disposing the pending tick keeps it from firing after the label is gone.
KTLoadingLabel::~KTLoadingLabel() { timer.asDisposable().dispose(); }

void KTLoadingLabel::setup() {
    setClipsToBounds(true);
    setAlignment(Qt::AlignCenter);
    setText(staticPart + animatePart);
    setNumberOfLines(0);
    QFont font;
    // Without that font family, a 17-pixel default font is used, and fontSize applies only when
    // the family exists.
    if (QFontDatabase::families().contains(QStringLiteral("SetoFont"))) {
        font = QFont(QStringLiteral("SetoFont"));
        font.setPixelSize(int(fontSize));
    } else {
        font.setPixelSize(17);  // the standard label size
    }
    setFont(font);
}

void KTLoadingLabel::setStaticText(const QString& text) {
    staticPart = text;
    updateText();
}

void KTLoadingLabel::setAnimateText(const QString& text) {
    animatePart = text;
    updateText();
    // Setting the animated part restarts the animation from the bare static text.
    startAnimation();
}

void KTLoadingLabel::setTextSize(double size) {
    fontSize = size;
    QFont f = font();
    f.setPixelSize(int(size));
    setFont(f);
}

void KTLoadingLabel::updateText() {
    switch (stringType) {
        case StringType::fullString: setText(staticPart + animatePart); break;
        case StringType::staticString: setText(staticPart); break;
        case StringType::animateString: setText(animatePart); break;
    }
}

void KTLoadingLabel::stopAnimation() {
    timer.set(rx::Disposable::empty());
    timerRunning = false;
    updateText();
}

void KTLoadingLabel::startAnimation() {
    // A running animation is stopped first, so only one chain of ticks is ever pending.
    if (timerRunning) stopAnimation();
    if (animatePart.isEmpty()) return;
    setText(staticPart);
    timerRunning = true;
    scheduleTick();
}

void KTLoadingLabel::scheduleTick() {
    timer.set(Schedulers::main()->scheduleAfter(timerInterval, whileAlive(this, [this] {
        if (!timerRunning) return;
        timerAction();
        // This check is repeated after the step, because timerAction may have stopped the
        // animation.
        if (timerRunning) scheduleTick();
    })));
}

void KTLoadingLabel::timerAction() {
    const int staticCount = ui::graphemes::count(staticPart);
    const int animateCount = ui::graphemes::count(animatePart);
    if (animateCount == 0) return stopAnimation();
    if (text().isEmpty()) return;
    const int shown = ui::graphemes::count(text());
    // With static part "Loading" (7) and animated part "..." (3), showing 7 gives next 1, so the
    // label becomes "Loading.". Showing 10 gives next 4, past the end, so the label either repeats
    // or stops.
    const int next = shown + 1 - staticCount;
    if (next < 1) {
        // The text was cut shorter than the static part from outside: start the cycle again
        // from the bare static text rather than ask for a negative prefix.
        isReversing = false;
        setText(staticPart);
        return;
    }
    if (animationType == AnimationType::defaults) {
        if (next <= animateCount) setText(staticPart + prefixCharacters(animatePart, next));
        else if (repeats) setText(staticPart);
        else stopAnimation();
        return;
    }
    if (!isReversing) {
        if (next <= animateCount) {
            setText(staticPart + prefixCharacters(animatePart, next));
            if (ui::graphemes::count(text()) == staticCount + animateCount) isReversing = true;
        }
        return;
    }
    // Erasing drops one grapheme per tick. At "Loading.." shown is 9 and keep is 1, giving
    // "Loading.". At "Loading" keep is -1, so the cycle restarts or stops.
    const int keep = shown - staticCount - 1;
    if (keep >= 0) {
        setText(staticPart + prefixCharacters(animatePart, keep));
    } else if (repeats) {
        setText(staticPart);
        isReversing = false;
    } else {
        stopAnimation();
    }
}
