/*
 * Shows the fixed greeting in one label pinned along the top edge at full width.
 */
#include "HomeFirstCell.h"

#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"

#include "Widgets/Layout/ConstraintLayout.h"

HomeFirstCell::HomeFirstCell(QWidget* parent) : ui::View(parent) {
    setupViews();
    ui::addSubview(this, titleLabel);
    // greeting: along the top, full width
    ui::layout(titleLabel).top().equalTo(this);
    ui::layout(titleLabel).horizontalEdges().equalTo(this);
}

void HomeFirstCell::setupViews() {
    titleLabel->setText(greeting);
    titleLabel->setTextColor(AppColor::titleText);
    titleLabel->setFont(appFont(14, FontWeight::regular));
    // Zero lines lets the greeting wrap onto as many lines as the width needs.
    titleLabel->setNumberOfLines(0);
}
