#include "TabSettingViewController.h"

#include "Widgets/View.h"

void TabSettingViewController::setupViews() {
    BaseViewController::setupViews();
    ui::addSubview(this, baseHeader);
    baseHeader->configure(HeaderType::tabSetting);
    pinTopToTopMargin(baseHeader);
}

void TabSettingViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    showInterstitialAd();
}
