#include "ChatLoadingView.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

ChatLoadingView::ChatLoadingView(QWidget* parent) : ui::View(parent) {
    setupViews();
    setupLayout();
}

void ChatLoadingView::setupViews() {
    setBackgroundColor(AppColor::popupBackground);
    setClipsToBounds(true);
    loadingView = new ui::ActivityIndicator(17, centerFrame);
    loadingView->setColor(AppColor::secondaryText);
    // Not started here: it stays visible (and still) until an owner animates it.
    loadingView->setHidesWhenStopped(false);
    titleLabel->setTextColor(AppColor::secondaryText);
    titleLabel->setFont(appFont(14, FontWeight::regular));
    ui::addSubview(this, centerFrame);
    ui::addSubview(centerFrame, loadingView);
    ui::addSubview(centerFrame, titleLabel);
}

void ChatLoadingView::setupLayout() {
    const double s = designScale();
    // centre frame: centred, sized by its content
    ui::layout(centerFrame).center().equalTo(this);
    // dots: leading, top and bottom on the frame, 50 × 30
    ui::layout(loadingView).leading().equalTo(centerFrame);
    ui::layout(loadingView).verticalEdges().equalTo(centerFrame);
    ui::layout(loadingView).size().equalTo(QSizeF(50 * s, 30 * s));
    // title: 5 after the dots, centred, trailing on the frame
    ui::layout(titleLabel).leading().equalTo(loadingView).trailing().offset(5 * s);
    ui::layout(titleLabel).centerY().equalTo(centerFrame);
    ui::layout(titleLabel).trailing().equalTo(centerFrame);
}
