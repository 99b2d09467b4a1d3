/*
 * Builds the row for one of the other apps on the setting-row base: a rounded, bordered 40-unit
 * icon with the title beside it, reusing the base views and adding no subviews.
 */
#include "AppItemView.h"

#include "AppColor.h"
#include "DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

AppItemView::AppItemView(QWidget* parent) : SettingItemView(parent) {
    setupViews();
    setupLayout();
    setupRx();
}

void AppItemView::setupViews() {
    SettingItemView::setupViews();
    const double s = designScale();
    iconImageView->setCornerRadius(10 * s);
    // Clipping makes the 10-unit corner radius cut the icon's picture as well as its background.
    iconImageView->setClipsToBounds(true);
    iconImageView->setBorder(1 * s, AppColor::separator);
}

void AppItemView::setupLayout() {
    SettingItemView::setupLayout();
    const double s = designScale();
    using ui::layout;
    // iconImageView: leading 10, centred vertically, 40 x 40
    layout(iconImageView).leading().equalTo(button).offset(10 * s);
    layout(iconImageView).centerY().equalTo(button);
    layout(iconImageView).size().equalTo(QSizeF(40 * s, 40 * s));
    // titleLabel: 12 after the icon, at most 16 from the trailing edge, centred vertically
    layout(titleLabel).leading().equalTo(iconImageView).trailing().offset(12 * s);
    // lessThanOrEqualTo lets a short title keep its natural width, while a long one stops 16
    // before the edge.
    layout(titleLabel).trailing().lessThanOrEqualTo(button).offset(-16 * s);
    layout(titleLabel).centerY().equalTo(button);
}
