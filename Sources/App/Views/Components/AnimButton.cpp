/*
 * Makes a two-state toggle whose shape comes from swapping active layout constraints: unselected
 * pins the button to 30 wide and centres the icon, while selected frees the width and puts the
 * icon and then the title in a row. configure sets the icon, its width and the title, and
 * setSelectedState swaps the constraints and colours, then animates the change.
 */
#include "AnimButton.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

AnimButton::AnimButton(QWidget* parent) : ui::View(parent) {
    setupViews();
    setupLayout();
}

void AnimButton::setupViews() {
    setClipsToBounds(true);
    setCornerRadius(15 * designScale());
    nameLabel->setFont(appFont(12, FontWeight::regular));
    iconImageView->setTintColor(AppColor::primaryText);
    iconImageView->setContentMode(ui::ContentMode::aspectFit);
}

void AnimButton::setupLayout() {
    ui::addSubview(this, button);
    ui::addSubview(button, iconImageView);
    ui::addSubview(button, nameLabel);
    iconImageView->setUserInteractionEnabled(false);
    nameLabel->setUserInteractionEnabled(false);

    const double s = designScale();
    using ui::layout;
    // button: fills the view, 30 high; 30 wide while unselected
    layout(button).edges().equalTo(this);
    layout(button).height().equalTo(30 * s);
    // Kept so setSelectedState can drop it; without the fixed width, the selected button's width
    // comes from the 8 leading margin, the icon, the 5 gap, the label and the 8 trailing margin.
    buttonWidthConstraints = layout(button).width().equalTo(30 * s);
    // icon: leading 8 and centred vertically (selected), or centred (unselected); 20 x 17
    iconLeadingConstraints = layout(iconImageView).leading().equalTo(button).offset(8 * s);
    iconCenterYConstraints = layout(iconImageView).centerY().equalTo(button);
    iconCenterConstraints = layout(iconImageView).center().equalTo(button);
    iconSizeConstraints = layout(iconImageView).size().equalTo(QSizeF(20, 17 * s));
    // label: 5 after the icon (selected), centred vertically, trailing 8 inside the button
    nameLeadingConstraints = layout(nameLabel).leading().equalTo(iconImageView).trailing().offset(5 * s);
    layout(nameLabel).centerY().equalTo(button);
    layout(nameLabel).trailing().equalTo(button).offset(-8 * s);
}

void AnimButton::configure(const QString& symbolName, int iconWidth, const QString& title) {
    iconImageView->setSymbol(symbolName, 14, ui::SymbolWeight::medium);
    // The old size constraint is dropped before the new one is made, so the icon never has two
    // competing sizes.
    iconSizeConstraints.deactivate();
    // For example, iconWidth 20 at designScale 1.5 gives an icon of 30 × 25.5.
    iconSizeConstraints = ui::layout(iconImageView).size().equalTo(QSizeF(iconWidth * designScale(), 17 * designScale()));
    nameLabel->setText(title);
    // Unselected, the button shows only its icon: the title stays its name.
    button->setAccessibleName(title);
}

// Each branch turns off the other state's constraints and turns on its own; the label's leading
// constraint is active only while selected, which is also the only time the label is shown.
void AnimButton::setSelectedState(bool selected) {
    if (selected) {
        buttonWidthConstraints.deactivate();
        iconLeadingConstraints.activate();
        iconCenterYConstraints.activate();
        iconCenterConstraints.deactivate();
        nameLeadingConstraints.activate();
    } else {
        nameLeadingConstraints.deactivate();
        buttonWidthConstraints.activate();
        iconLeadingConstraints.deactivate();
        iconCenterYConstraints.deactivate();
        iconCenterConstraints.activate();
    }
    setBackgroundColor(selected ? AppColor::accent : AppColor::separator);
    const QColor content = selected ? AppColor::popupBackground : AppColor::secondaryText;
    iconImageView->setTintColor(content);
    nameLabel->setTextColor(content);
    nameLabel->setVisible(selected);
    // Animates the constraint change over 0.3 s, so the width and the icon position slide rather
    // than jump.
    ui::animateLayout(this, 0.3);
}
