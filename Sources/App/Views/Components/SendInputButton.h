#pragma once

#include "SendButtonState.h"

#include "Widgets/ActivityIndicator.h"
#include "Widgets/Button.h"
#include "Widgets/ImageView.h"
#include "Widgets/View.h"

#include <QPointer>

// The input bar's round 30 × 30 button: microphone, stop (with a listening pulse) or send. It
// keeps no state; its owner tells it what to show with setState (SendButtonState values).
//
// The pulse is 50 × 50, wider than the button. A widget is always clipped to its parent, so the
// pulse lives in the button's parent, just behind the button and centred on it.
class SendInputButton : public ui::Button {
    Q_OBJECT
public:
    explicit SendInputButton(QWidget* parent = nullptr);
    ~SendInputButton() override;

    QPointer<ui::ActivityIndicator> listeningView;
    ui::Lazy<ui::View> frameIconView{this};
    ui::Lazy<ui::ImageView> iconImageView{this};

    // 2: the stop square with the pulse running; 1: the microphone; anything else: the arrow.
    void setState(SendButtonState state);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupViews();
    void setupLayout();
    void placeListeningView();
};
