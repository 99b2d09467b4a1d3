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
    taskThumb->setFont(appFont(32, FontWeight::bold));
    taskName->setTextColor(AppColor::titleText);
    taskName->setFont(appFont(15, FontWeight::bold));
    taskName->setNumberOfLines(3);
    taskDes->setTextColor(AppColor::subtitleText);
    taskDes->setFont(appFont(13, FontWeight::regular));
    taskDes->setNumberOfLines(3);
    taskDes->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ui::addSubview(this, topView);
    ui::addSubview(this, taskDes);
    ui::addSubview(topView, taskName);
    ui::addSubview(topView, taskFrameThumb);
    ui::addSubview(topView, taskThumb);
}

void TaskCell::setupLayout() {
    const double s = designScale();
    // row: top, leading and trailing 10 in, 60 high
    ui::layout(topView).top().equalTo(this).offset(10 * s);
    ui::layout(topView).horizontalEdges().equalTo(this).inset(10 * s);
    ui::layout(topView).height().equalTo(60 * s);
    // emoji: on the row's leading edge, centred
    ui::layout(taskThumb).leading().equalTo(topView);
    ui::layout(taskThumb).centerY().equalTo(topView);
    // spacer: 32 × 32 on the row's leading edge, centred
    ui::layout(taskFrameThumb).leading().equalTo(topView);
    ui::layout(taskFrameThumb).centerY().equalTo(topView);
    ui::layout(taskFrameThumb).size().equalTo(QSizeF(32 * s, 32 * s));
    // name: 5 after the spacer, 10 before the row's end, centred
    ui::layout(taskName).leading().equalTo(taskFrameThumb).trailing().offset(5 * s);
    ui::layout(taskName).trailing().equalTo(topView).offset(-10 * s);
    ui::layout(taskName).centerY().equalTo(topView);
    // description: 10 in at the sides, 5 points below the row
    ui::layout(taskDes).horizontalEdges().equalTo(this).inset(10 * s);
    ui::layout(taskDes).top().equalTo(topView).bottom().offset(5);
}

void TaskCell::configure(const TaskModel& task) {
    taskName->setText(QString::fromStdString(task.name));
    taskThumb->setText(QString::fromStdString(task.avatar));
    taskDes->setText(QString::fromStdString(task.description));
}
