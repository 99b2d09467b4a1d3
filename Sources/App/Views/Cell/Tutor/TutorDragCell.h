#pragma once

#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/TableViewCell.h"
#include "Widgets/View.h"

// A row of the tutor list: a rounded card with the name's first character, the name and the
// drag handle. The list fills the two labels.
class TutorDragCell : public ui::TableViewCell {
    Q_OBJECT
public:
    explicit TutorDragCell(QWidget* parent = nullptr);

    ui::Lazy<ui::View> frameView{this};
    ui::Lazy<ui::Label> tutorIconLabel{frameView.get()};
    ui::Lazy<ui::Label> tutorNameLabel{frameView.get()};
    ui::Lazy<ui::ImageView> dragIcon{frameView.get()};

    virtual void setupViews();
    virtual void setupLayout();
};
