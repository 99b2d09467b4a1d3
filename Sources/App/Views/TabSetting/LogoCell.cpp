/*
 * An app-icon preview cell. The constructor styles the cell, adds the image and pins it to every
 * edge, keeping that constraint. setSelected passes only real changes on to setSelectedState,
 * which sets the border and the image inset and then animates the relayout.
 */
#include "LogoCell.h"

#include "Views/Components/AppColor.h"
#include "Widgets/Layout/ConstraintLayout.h"

LogoCell::LogoCell(QWidget* parent) : ui::CollectionViewCell(parent) {
    setupViews();
    ui::addSubview(this, iconApp);
    // The edge constraint is kept so that selection can inset the image.
    iconEdges = ui::layout(iconApp).edges().equalTo(this);
}

void LogoCell::setupViews() {
    setCornerRadius(15);
    setClipsToBounds(true);
    iconApp->setCornerRadius(10);
    iconApp->setClipsToBounds(true);
    iconApp->setContentMode(ui::ContentMode::aspectFit);
}

void LogoCell::setSelected(bool selected) {
    // The list re-applies the selection on every layout pass: only a change is drawn.
    const bool changed = selected != isSelected();
    // The change is measured before the base call, which updates isSelected().
    ui::CollectionViewCell::setSelected(selected);
    if (changed) setSelectedState(selected);
}

void LogoCell::setSelectedState(bool selected) {
    setBorder(selected ? 2 : 0, selected ? AppColor::primaryText : QColor(Qt::transparent));
    iconEdges.setInset(selected ? 5 : 0);
    ui::animateLayout(this, 0.3);
}
