#include "OnboardingCell.h"

#include "Widgets/Layout/ConstraintLayout.h"

OnboardingCell::OnboardingCell(QWidget* parent) : BaseCollectionViewCell(parent) {
    thumbImageView->setContentMode(ui::ContentMode::aspectFit);
    ui::addSubview(this, thumbImageView);
    ui::layout(thumbImageView).edges().equalTo(this);
}
