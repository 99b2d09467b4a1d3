/*
 * Draws a task of the home grids: either its emoji and name, or a placeholder text beside a plain
 * circle. showTask and showPlaceholder swap which of the emoji and the circle is visible; the
 * circle keeps its place in the layout either way, so the name's position does not change between
 * the two.
 */
#include "HomeTaskCell.h"

#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"

#include "Widgets/Layout/ConstraintLayout.h"

HomeTaskCell::HomeTaskCell(QWidget* parent) : ui::CollectionViewCell(parent) {
    setupViews();
    setupLayout();
}

void HomeTaskCell::setupViews() {
    const double s = designScale();
    setBackgroundColor(AppColor::cellBackground);
    // Rounded at 10 and clipped, matching the conversation cards.
    setCornerRadius(10 * s);
    setClipsToBounds(true);
    // The emoji is drawn as 32-point text, the same size as the placeholder circle.
    taskThumb->setFont(appFont(32, FontWeight::bold));
    taskThumbEmptyView->setBackgroundColor(AppColor::separator);
    taskThumbEmptyView->setCornerRadius(16 * s);
    taskName->setTextColor(AppColor::titleText);
    taskName->setFont(appFont(15, FontWeight::bold));
    taskName->setNumberOfLines(3);

    ui::addSubview(this, topView);
    ui::addSubview(topView, taskName);
    ui::addSubview(topView, taskThumbEmptyView);
    ui::addSubview(topView, taskThumb);  // the emoji lies above the circle
}

void HomeTaskCell::setupLayout() {
    const double s = designScale();
    // row: 10 in from every edge, 60 high
    ui::layout(topView).edges().equalTo(this).inset(10 * s);
    ui::layout(topView).height().equalTo(60 * s);
    // emoji: on the row's leading edge, centred, sized by its text
    ui::layout(taskThumb).leading().equalTo(topView);
    ui::layout(taskThumb).centerY().equalTo(topView);
    // placeholder circle: on the row's leading edge, centred, 32 × 32
    ui::layout(taskThumbEmptyView).leading().equalTo(topView);
    ui::layout(taskThumbEmptyView).centerY().equalTo(topView);
    ui::layout(taskThumbEmptyView).size().equalTo(QSizeF(32 * s, 32 * s));
    // name: 5 after the circle, to the row's end, centred
    ui::layout(taskName).leading().equalTo(taskThumbEmptyView).trailing().offset(5 * s);
    ui::layout(taskName).trailing().equalTo(topView);
    ui::layout(taskName).centerY().equalTo(topView);
}

void HomeTaskCell::showTask(const QString& name, const QString& avatar) {
    taskName->setText(name);
    taskThumb->setText(avatar);
    taskThumb->setHidden(false);
    // Hiding the circle leaves only the emoji in the shared leading slot.
    taskThumbEmptyView->setHidden(true);
}

void HomeTaskCell::showPlaceholder(const QString& text) {
    // The circle is shown and the emoji hidden; the name label now carries the placeholder text.
    taskThumbEmptyView->setHidden(false);
    taskThumb->setHidden(true);
    taskName->setText(text);
}
