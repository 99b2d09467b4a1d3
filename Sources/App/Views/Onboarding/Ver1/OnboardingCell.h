#pragma once

#include "Bases/BaseCollectionViewCell.h"
#include "Widgets/ImageView.h"

// One page picture of the onboarding carousel, filling the cell.
class OnboardingCell : public BaseCollectionViewCell {
    Q_OBJECT
public:
    explicit OnboardingCell(QWidget* parent = nullptr);

    ui::Lazy<ui::ImageView> thumbImageView{this};
};
