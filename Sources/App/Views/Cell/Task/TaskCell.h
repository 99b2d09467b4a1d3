#pragma once

#include "Models/TaskModel.h"

#include "Widgets/Label.h"
#include "Widgets/TableViewCell.h"
#include "Widgets/View.h"

// A task of a tutor: emoji, name and description (the tutor section's grid, the tutor editor).
class TaskCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    explicit TaskCell(QWidget* parent = nullptr);

    ui::Lazy<ui::View> topView{this};
    ui::Lazy<ui::Label> taskThumb{topView.get()};
    ui::Lazy<ui::Label> taskName{topView.get()};
    ui::Lazy<ui::View> taskFrameThumb{topView.get()};
    ui::Lazy<ui::Label> taskDes{this};

    void configure(const TaskModel& task);

private:
    void setupViews();
    void setupLayout();
};
