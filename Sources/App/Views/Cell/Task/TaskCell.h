#pragma once

#include "Models/TaskModel.h"

#include "Widgets/Label.h"
#include "Widgets/TableViewCell.h"
#include "Widgets/View.h"

// One task in a grid: its emoji and name on top, its description below, on a rounded card.
class TaskCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    explicit TaskCell(QWidget* parent = nullptr);

    ui::Lazy<ui::View> topView{this};
    ui::Lazy<ui::Label> taskThumb{topView.get()};
    ui::Lazy<ui::Label> taskName{topView.get()};
    ui::Lazy<ui::View> taskFrameThumb{topView.get()};  // a 32 x 32 spacer the name follows
    ui::Lazy<ui::Label> taskDes{this};

    virtual void setupViews();
    virtual void setupLayout();
    // Shows the task's name, emoji and description; nothing else changes.
    virtual void configure(const TaskModel& task);
};
