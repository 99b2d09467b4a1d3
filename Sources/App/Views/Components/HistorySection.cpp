/*
 * Draws a history section's title row as a table cell and computes the heights its table rows
 * need. configure hides or shows the title and retunes the two stored constraints for the card
 * count. The static helpers turn a count into the title row's height, the card block's height and
 * each card row's height, using cardSpacing, cardHeight and cardsBottom.
 */
#include "HistorySection.h"

#include "AppColor.h"
#include "AppFont.h"
#include "Foundation/Log.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <algorithm>

HistorySection::HistorySection(QWidget* parent) : BaseTableViewCell(parent) {
    setupViews();
    setupLayout();
}

void HistorySection::setupViews() {
    setBackgroundColor(Qt::transparent);
    titleLabel->setFont(appFont(14, FontWeight::bold));
    titleLabel->setTextColor(AppColor::subtitleText);
    ui::addSubview(this, titleFrameView);
    ui::addSubview(titleFrameView, titleLabel);
}

void HistorySection::setupLayout() {
    // title frame: leading and trailing on the row's; top 20 (25, or 0 when empty); 17 high
    ui::layout(titleFrameView).horizontalEdges().equalTo(this);
    // Both constraints are kept so that configure can change their constants later without
    // rebuilding the layout.
    titleTopConstraint = ui::layout(titleFrameView).top().equalTo(this).top().offset(20);
    titleHeightConstraint = ui::layout(titleFrameView).height().equalTo(17);
    // title: leading, trailing and top on the frame's
    ui::layout(titleLabel).horizontalEdges().equalTo(titleFrameView);
    ui::layout(titleLabel).top().equalTo(titleFrameView);
}

void HistorySection::configure(int count, const QString& title, bool first) {
    Q_ASSERT(count >= 0);
    titleFrameView->setHidden(count == 0);
    titleLabel->setText(title);
    // The top is 20 for the first section and 25 for later ones; an empty section collapses to a
    // top of 0 and a height of 1.
    titleTopConstraint.setConstant(count == 0 ? 0 : (first ? 20 : 25));
    titleHeightConstraint.setConstant(count == 0 ? 1 : 17);
    // max keeps the spacing at 0 for an empty section instead of a single negative gap. Both
    // values are only logged.
    const double spacing = std::max(0, count - 1) * cardSpacing;
    const double height = spacing + count * cardHeight;
    oxulog::line("spacing: " + std::to_string(int(spacing)) + " - height: " + std::to_string(int(height)));
}

double HistorySection::titleRowHeight(int count, bool first) {
    if (count <= 0) return 1;
    return (first ? 20 : 25) + 17 + cardSpacing;
}

double HistorySection::cardsHeight(int count) {
    if (count <= 0) return 0;
    return (count - 1) * cardSpacing + count * cardHeight + cardsBottom;
}

double HistorySection::cardRowHeight(int row, int count) {
    Q_ASSERT(row >= 0 && row < count);
    // The last row carries cardsBottom instead of a gap, so a section's rows add up to
    // cardsHeight. For 3 cards that is 3 card heights, 2 gaps and cardsBottom.
    return cardHeight + (row == count - 1 ? cardsBottom : cardSpacing);
}
