/*
 * Draws one task card. The constructor styles the labels, and setupLayout nests the emoji, spacer
 * and name in a 60-high top row with the description below it. configure fills the three labels
 * from a TaskModel, and because cells are reused it is what replaces an earlier task's text.
 */
#include "TaskCell.h"

#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

TaskCell::TaskCell(QWidget* parent) : ui::CollectionViewCell(parent) {
    setupViews();
    setupLayout();
}

void TaskCell::setupViews() {
    setBackgroundColor(AppColor::cellBackground);
    setCornerRadius(10 * designScale());
    setClipsToBounds(true);

    // The emoji label gets a large centred font here but no text colour.
    taskThumb->setFont(appFont(32, FontWeight::bold));
    taskThumb->setAlignment(Qt::AlignCenter);

    taskName->setTextColor(AppColor::titleText);
    taskName->setFont(appFont(15, FontWeight::bold));
    taskName->setNumberOfLines(3);

    taskDes->setTextColor(AppColor::subtitleText);
    taskDes->setFont(appFont(13, FontWeight::regular));
    taskDes->setNumberOfLines(3);
}

void TaskCell::setupLayout() {
    // The whole tree is added before any constraint, because each constraint ties a view to its
    // parent or to a sibling already in the tree.
    ui::addSubview(this, topView);
    ui::addSubview(this, taskDes);
    ui::addSubview(topView, taskName);
    ui::addSubview(topView, taskFrameThumb);
    ui::addSubview(topView, taskThumb);

    const double s = designScale();
    using ui::layout;
    // row: top, leading and trailing 10 inside the card; 60 high
    layout(topView).top().equalTo(this).top().offset(10 * s);
    layout(topView).horizontalEdges().equalTo(this).inset(10 * s);
    layout(topView).height().equalTo(60 * s);
    // emoji: on the row's leading edge, centred
    layout(taskThumb).leading().equalTo(topView);
    layout(taskThumb).centerY().equalTo(topView);
    // spacer: on the row's leading edge, centred, 32 x 32
    layout(taskFrameThumb).leading().equalTo(topView);
    layout(taskFrameThumb).centerY().equalTo(topView);
    layout(taskFrameThumb).size().equalTo(QSizeF(32 * s, 32 * s));
    // name: 5 after the spacer, 10 inside the row's trailing edge, centred
    layout(taskName).leading().equalTo(taskFrameThumb).trailing().offset(5 * s);
    layout(taskName).trailing().equalTo(topView).trailing().offset(-10 * s);
    layout(taskName).centerY().equalTo(topView);
    // description: 10 inside the card's sides, 5 points below the row
    layout(taskDes).horizontalEdges().equalTo(this).inset(10 * s);
    layout(taskDes).top().equalTo(topView).bottom().offset(5);
}

// Only these three texts are set; fromStdString reads the model's strings as UTF-8.
void TaskCell::configure(const TaskModel& task) {
    taskName->setText(QString::fromStdString(task.name));
    taskThumb->setText(QString::fromStdString(task.avatar));
    taskDes->setText(QString::fromStdString(task.description));
}
