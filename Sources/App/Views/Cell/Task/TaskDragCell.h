#pragma once

#include "Bases/BaseTableViewCell.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"

// One task on the task list: its emoji, its name and the drag handle, on a rounded card. The
// screen writes the two labels.
class TaskDragCell : public BaseTableViewCell {
    Q_OBJECT
public:
    explicit TaskDragCell(QWidget* parent = nullptr);

    ui::Lazy<ui::View> frameView{this};
    ui::Lazy<ui::Label> taskIconLabel{this};
    ui::Lazy<ui::Label> taskNameLabel{this};
    ui::Lazy<ui::ImageView> dragIcon{this};

    virtual void setupViews();
    virtual void setupLayout();
    // Shows an emoji in taskIconLabel, drawn whole in the colour emoji font.
    void setTaskIcon(const QString& emoji);
    int heightForWidth(int width) const override;
};
