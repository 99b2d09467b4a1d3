#include "TabChatViewController.h"

#include "Widgets/View.h"

void TabChatViewController::setupViews() {
    BaseViewController::setupViews();
    ui::addSubview(this, baseHeader);
    baseHeader->configure(HeaderType::tabChat);
    pinTopToTopMargin(baseHeader);
}

void TabChatViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    showInterstitialAd();
}
