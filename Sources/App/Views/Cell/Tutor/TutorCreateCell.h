#pragma once

#include "Bases/BaseTableViewCell.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"

// A "Create your tutor" row: a large plus over the words, centred.
class TutorCreateCell : public BaseTableViewCell {
    Q_OBJECT
public:
    explicit TutorCreateCell(QWidget* parent = nullptr);

    ui::Lazy<ui::ImageView> addIcon{this};
    ui::Lazy<ui::Label> createLabel{this};

    virtual void setupViews();
    virtual void setupLayout();
};
