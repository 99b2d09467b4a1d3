/*
 * Draws one onboarding page. The picture is pinned inside the cell above a strip kept free for the
 * texts, and paintEvent first fills the cell with a vertical gradient from the colour set by
 * setTint and then lets the base class paint.
 */
#include "OnboardingCell.h"

#include "Views/Components/AppColor.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QLinearGradient>
#include <QPainter>

OnboardingCell::OnboardingCell(QWidget* parent) : BaseCollectionViewCell(parent), tint(AppColor::screenBackground) {
    const double s = designScale();
    thumbImageView->setContentMode(ui::ContentMode::aspectFit);
    ui::addSubview(this, thumbImageView);
    // The picture keeps its proportions in the space above the texts, however the window is shaped.
    ui::layout(thumbImageView).horizontalEdges().equalTo(this).inset(16 * s);
    ui::layout(thumbImageView).top().equalTo(this).top().offset(32 * s);
    // The negative offset keeps textAreaHeight × s free at the foot: at s = 1 the picture ends 270
    // above the cell's bottom.
    ui::layout(thumbImageView).bottom().equalTo(this).bottom().offset(-textAreaHeight * s);
}

void OnboardingCell::setTint(const QColor& color) {
    tint = color;
    update();
}

void OnboardingCell::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    QLinearGradient wash(0, 0, 0, height());
    wash.setColorAt(0, tint);
    // The tint holds at the top and reaches the screen colour 72% of the way down; below that the
    // fill is plain screen colour.
    wash.setColorAt(0.72, AppColor::screenBackground);
    painter.fillRect(rect(), wash);
    BaseCollectionViewCell::paintEvent(event);
}
