#pragma once

#include "Reactive/Rx.h"
#include "Widgets/Button.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"

#include <functional>

// "Help Us Grow": the review request of the conversation screen. A dimmed backdrop and a card
// with the stars, a description, "OK, sure" and "No, thanks". The popup stores nothing; each tap
// (throttled to 300 ms, keeping the latest) calls the host's action. It is not hidden by itself.
class RatingPopup : public ui::View {
    Q_OBJECT
public:
    explicit RatingPopup(QWidget* parent = nullptr);

    ui::Lazy<ui::Button> opacityButton{this};
    ui::Lazy<ui::View> frameView{this};
    ui::Lazy<ui::ImageView> iconImageView{frameView.get()};
    ui::Lazy<ui::Label> thankLabel{frameView.get()};
    ui::Lazy<ui::Label> desLabel{frameView.get()};
    ui::Lazy<ui::Button> confirmButton{frameView.get()};
    ui::Lazy<ui::Button> nothanksButton{frameView.get()};

    // Backdrop tap, "OK, sure" and "No, thanks".
    std::function<void()> hideRatingAction;
    std::function<void()> ratingAction;
    std::function<void()> nothanksAction;

    virtual void setupViews();
    virtual void setupLayout();
    virtual void setupRx();

private:
    rx::DisposeBag disposeBag;
};
