/*
 * A settings row in which one full-row button carries an icon and a title. The constructor builds
 * nothing: subclasses call setupViews, setupLayout and setupRx in turn. After that, each tap is
 * delivered on the main thread to buttonAction, if one is set.
 */
#include "SettingItemView.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"
#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Widgets/Layout/ConstraintLayout.h"

SettingItemView::SettingItemView(QWidget* parent) : ui::View(parent) {}

void SettingItemView::setupViews() {
    button->setBackgroundColor(AppColor::surface);
    button->setBackgroundColor(AppColor::separator, ui::ControlState::highlighted);
    button->setCornerRadius(15 * designScale());
    titleLabel->setFont(appFont(15, FontWeight::regular));
    titleLabel->setTextColor(AppColor::primaryText);
    iconImageView->setContentMode(ui::ContentMode::aspectFit);
    // The button takes the clicks that land on its parts.
    iconImageView->setUserInteractionEnabled(false);
    titleLabel->setUserInteractionEnabled(false);
}

void SettingItemView::setupLayout() {
    ui::addSubview(this, button);
    ui::addSubview(button, iconImageView);
    ui::addSubview(button, titleLabel);
    // button: all edges on the row; 61 high
    ui::layout(button).edges().equalTo(this);
    // The button sets the row's height: 61 scaled, for example 91.5 at scale 1.5.
    ui::layout(button).height().equalTo(rowHeight * designScale());
}

void SettingItemView::setupRx() {
    button->tap()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const Unit&) {
            // buttonAction is read at each tap, so it may be set or replaced after setupRx has
            // run.
            if (buttonAction) buttonAction();
        }))
        .disposedBy(disposeBag);
}
