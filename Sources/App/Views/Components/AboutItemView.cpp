/*
 * Builds the About row on the shared setting-row base: the base views and layout first, then a
 * trailing chevron inside the row's button, with the icon and title placed around it.
 */
#include "AboutItemView.h"

#include "AppColor.h"
#include "DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

// Virtual calls made in this constructor reach these overrides, in views-then-layout order, so the
// constraints are made only after every view is configured.
AboutItemView::AboutItemView(QWidget* parent) : SettingItemView(parent) {
    setupViews();
    setupLayout();
    setupRx();
}

void AboutItemView::setupViews() {
    SettingItemView::setupViews();
    chevronImageView->setSymbol(QStringLiteral("chevron.right"), 16, ui::SymbolWeight::medium);
    chevronImageView->setTintColor(AppColor::secondaryText);
    chevronImageView->setContentMode(ui::ContentMode::aspectFit);
    // The chevron ignores input, so a tap on it reaches the button beneath.
    chevronImageView->setUserInteractionEnabled(false);
}

void AboutItemView::setupLayout() {
    SettingItemView::setupLayout();
    // The chevron must be a subview of button before the constraints below can tie it to button's
    // edges.
    ui::addSubview(button, chevronImageView);
    const double s = designScale();
    using ui::layout;
    // iconImageView: leading 10, centred vertically, 28 x 26
    layout(iconImageView).leading().equalTo(button).offset(10 * s);
    layout(iconImageView).centerY().equalTo(button);
    layout(iconImageView).size().equalTo(QSizeF(28 * s, 26 * s));
    // titleLabel: 5 after the icon, at most 16 from the trailing edge, centred vertically
    layout(titleLabel).leading().equalTo(iconImageView).trailing().offset(5 * s);
    layout(titleLabel).trailing().lessThanOrEqualTo(button).offset(-16 * s);
    layout(titleLabel).centerY().equalTo(button);
    // chevronImageView: trailing 10, centred vertically
    layout(chevronImageView).trailing().equalTo(button).offset(-10 * s);
    layout(chevronImageView).centerY().equalTo(button);
}
