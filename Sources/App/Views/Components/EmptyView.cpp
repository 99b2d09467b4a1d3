#include "EmptyView.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

EmptyView::EmptyView(QWidget* parent) : ui::View(parent) {
    setupViews();
    setupLayout();
}

void EmptyView::setupViews() {
    setBackgroundColor(AppColor::screenBackground);
    iconEmpty->setSymbol(QStringLiteral("tray"), 40, ui::SymbolWeight::regular);
    iconEmpty->setTintColor(AppColor::placeholder);
    iconEmpty->setContentMode(ui::ContentMode::aspectFit);
    desLabel->setText(QStringLiteral("Your history is empty."));
    desLabel->setFont(appFont(14, FontWeight::regular));
    desLabel->setTextColor(AppColor::placeholder);
    desLabel->setAlignment(Qt::AlignCenter);
    ui::addSubview(this, centerView);
    ui::addSubview(centerView, iconEmpty);
    ui::addSubview(centerView, desLabel);
}

void EmptyView::setupLayout() {
    // centre view: centred, sized by its content
    ui::layout(centerView).center().equalTo(this);
    // tray: top, leading and trailing on the centre view's
    ui::layout(iconEmpty).top().equalTo(centerView);
    ui::layout(iconEmpty).horizontalEdges().equalTo(centerView);
    // text: 5 below the tray; leading, trailing and bottom on the centre view's
    ui::layout(desLabel).top().equalTo(iconEmpty).bottom().offset(5 * designScale());
    ui::layout(desLabel).horizontalEdges().equalTo(centerView);
    ui::layout(desLabel).bottom().equalTo(centerView);
}
