#pragma once

#include "Reactive/Rx.h"

#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;

namespace ui {

// An on/off switch: a rounded track (the on tint while on) with a round thumb that slides
// across. User toggles (click, space) come as valueChanged() with the new value; setOn() in
// code changes the look only and reports nothing.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    // The natural size of the track, in points.
    static constexpr double naturalWidth = 51;
    static constexpr double naturalHeight = 31;

    explicit Switch(QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on, bool animated = false);

    void setOnTintColor(const QColor& color);
    QColor onTintColor() const { return onTint; }
    void setThumbTintColor(const QColor& color);
    QColor thumbTintColor() const { return thumbTint; }
    // Draws the switch at this fraction of its natural size (both directions).
    void setScale(double factor);
    double scale() const { return factor; }

    // One value per user toggle: the switch's new value.
    rx::Observable<bool> valueChanged() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    void moveThumb(bool animated);

    QColor onTint{52, 199, 89};
    QColor offTrack{233, 233, 234};
    QColor thumbTint{255, 255, 255};
    double factor = 1.0;
    double position = 0.0;  // 0 = off, 1 = on
    QVariantAnimation* animation = nullptr;
};

}  // namespace ui
