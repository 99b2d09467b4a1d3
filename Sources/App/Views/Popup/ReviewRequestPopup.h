#pragma once

#include "Reactive/Rx.h"
#include "Widgets/Button.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"

#include <functional>

// The home tab's one review request: a small prompt of the app's own asking whether the person
// would rate the app, with "Not now" and "Rate <app>". Nothing outside the app opens unless the
// person asks for it. The popup stores nothing; each tap calls the host's action (the backdrop
// and Escape count as "Not now"). It is not hidden by itself.
class ReviewRequestPopup : public ui::View {
    Q_OBJECT
public:
    explicit ReviewRequestPopup(QWidget* parent = nullptr);

    ui::Lazy<ui::Button> opacityButton{this};
    ui::Lazy<ui::View> frameView{this};
    ui::Lazy<ui::Label> titleLabel{this};
    ui::Lazy<ui::ImageView> starsImageView{this};
    ui::Lazy<ui::Label> subtitleLabel{this};
    ui::Lazy<ui::Button> notNowButton{this};
    ui::Lazy<ui::Button> rateButton{this};

    std::function<void()> notNowAction;
    std::function<void()> rateAction;

private:
    void setupViews();
    void setupLayout();
    void setupRx();

    rx::DisposeBag disposeBag;
};
