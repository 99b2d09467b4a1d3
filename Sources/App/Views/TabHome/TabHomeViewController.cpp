#include "TabHomeViewController.h"

#include "Widgets/View.h"

void TabHomeViewController::setupViews() {
    BaseViewController::setupViews();
    ui::addSubview(this, baseHeader);
    baseHeader->configure(HeaderType::tabHome);
    pinTopToTopMargin(baseHeader);
}

void TabHomeViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    showInterstitialAd();
}
