#pragma once

#include "Bases/BaseCollectionViewCell.h"

#include "Widgets/ImageView.h"
#include "Widgets/Label.h"

// A suggested tutor: a picture with a name below it. No screen shows suggestions yet.
class SuggestTutorCell : public BaseCollectionViewCell {
    Q_OBJECT
public:
    explicit SuggestTutorCell(QWidget* parent = nullptr);

    ui::Lazy<ui::ImageView> tutorThumb{this};
    ui::Lazy<ui::Label> tutorName{this};

private:
    void setupViews();
    void setupLayout();
};
