#pragma once

#include "Widgets/ActivityIndicator.h"
#include "Widgets/Button.h"
#include "Widgets/ImageView.h"
#include "Widgets/View.h"

#include <QPointer>

// The earlier round send button: a 40 × 40 disc with a 70 × 70 listening pulse behind it. It has
// no state operation and no screen shows it. As with SendInputButton, the pulse is wider than
// the button, so it lives in the button's parent, just behind the button.
class SendButton : public ui::Button {
    Q_OBJECT
public:
    explicit SendButton(QWidget* parent = nullptr);
    ~SendButton() override;

    QPointer<ui::ActivityIndicator> listeningView;
    ui::Lazy<ui::View> frameIconView{this};
    ui::Lazy<ui::ImageView> iconImageView{this};

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void setupViews();
    void setupLayout();
    void placeListeningView();
};
