/*
 * Draws a round tutor chip. The constructor styles and adds a container with a centred label,
 * setTutorName fills the label and the accessible name, and setSelected turns the accent ring on
 * and off.
 */
#include "TutorCell.h"

#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"

#include "Widgets/Graphemes.h"
#include "Widgets/Layout/ConstraintLayout.h"

TutorCell::TutorCell(QWidget* parent) : ui::CollectionViewCell(parent) {
    setupViews();
    setupLayout();
}

void TutorCell::setupViews() {
    containerView->setBackgroundColor(AppColor::cellBackground);
    // 34 * s is half of the 68 * s chip size that TutorSection lays out, which makes the chip a
    // circle there.
    containerView->setCornerRadius(34 * designScale());
    containerView->setClipsToBounds(true);
    // The ring starts at width 0, so an unselected chip shows none until setSelected gives it a
    // width of 3 * s.
    containerView->setBorder(0, AppColor::accent);
    tutorNameLabel->setTextColor(AppColor::primaryText);
    tutorNameLabel->setFont(appFont(20, FontWeight::bold));
    ui::addSubview(this, containerView);
    ui::addSubview(containerView, tutorNameLabel);
}

void TutorCell::setupLayout() {
    // chip: fills the cell; letter: centred in it
    ui::layout(containerView).edges().equalTo(this);
    ui::layout(tutorNameLabel).center().equalTo(containerView);
}

void TutorCell::setTutorName(const QString& name) {
    tutorNameLabel->setText(ui::graphemes::prefix(name, 1));
    // The chip shows one letter; a screen reader says whose it is.
    setAccessibleName(name);
}

void TutorCell::setSelected(bool selected) {
    // The base class records the selection first, and only then is the ring drawn to match.
    ui::CollectionViewCell::setSelected(selected);
    containerView->setBorder(selected ? 3 * designScale() : 0, AppColor::accent);
}
