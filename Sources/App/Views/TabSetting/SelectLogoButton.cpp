/*
 * Builds a rounded, accent-coloured button that shows a checkmark followed by "Select", with the
 * two centred together as one group. The constructor styles the subviews first, then attaches them
 * inside centerView and constrains them there.
 */
#include "SelectLogoButton.h"

#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

SelectLogoButton::SelectLogoButton(QWidget* parent) : ui::Button(parent) {
    setupViews();
    setupLayout();
}

void SelectLogoButton::setupViews() {
    setBackgroundColor(AppColor::accent);
    setBackgroundColor(AppColor::accent.darker(110), ui::ControlState::highlighted);
    setCornerRadius(15 * designScale());
    setClipsToBounds(true);
    // The group takes no input of its own, so a press on the mark or the label still reaches the
    // button underneath.
    centerView->setUserInteractionEnabled(false);
    markIcon->setSymbol(QStringLiteral("checkmark"), 18, ui::SymbolWeight::bold);
    markIcon->setTintColor(AppColor::popupBackground);
    markIcon->setContentMode(ui::ContentMode::aspectFit);
    selectLabel->setText(QStringLiteral("Select"));
    selectLabel->setTextColor(AppColor::popupBackground);
    selectLabel->setFont(appFont(16, FontWeight::bold));
}

void SelectLogoButton::setupLayout() {
    ui::addSubview(this, centerView);
    ui::addSubview(centerView, markIcon);
    ui::addSubview(centerView, selectLabel);
    using ui::layout;
    // centerView: centred in the button, as big as its contents
    layout(centerView).center().equalTo(this);
    // markIcon: leading, top and bottom on centerView's
    layout(markIcon).leading().equalTo(centerView);
    layout(markIcon).verticalEdges().equalTo(centerView);
    // selectLabel: 5 after the mark; top, bottom and trailing on centerView's
    layout(selectLabel).leading().equalTo(markIcon).trailing().offset(5 * designScale());
    layout(selectLabel).verticalEdges().equalTo(centerView);
    // Pinning the label's trailing edge closes the group, so centerView is exactly mark plus 5
    // plus label wide, and the pair stays centred as a unit.
    layout(selectLabel).trailing().equalTo(centerView);
}
