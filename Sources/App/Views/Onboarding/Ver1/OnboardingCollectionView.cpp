/*
 * Lays every cell side by side in one strip widget that is as wide as all the pages together.
 * Showing page i moves the strip to x = −i × width, either at once or by animating its position.
 */
#include "OnboardingCollectionView.h"

#include <QPropertyAnimation>

OnboardingCollectionView::OnboardingCollectionView(QWidget* parent) : ui::View(parent), content(new QWidget(this)) {
    content->setAttribute(Qt::WA_TranslucentBackground);
}

OnboardingCell* OnboardingCollectionView::cellForItem(int item) const {
    return item >= 0 && item < cells.size() ? cells[item].data() : nullptr;
}

void OnboardingCollectionView::reloadData() {
    // deleteLater defers each deletion to the event loop, so a cell still handling an event is not
    // destroyed under it.
    for (const auto& cell : cells)
        if (cell) cell->deleteLater();
    cells.clear();
    const int count = numberOfItems ? std::max(0, numberOfItems()) : 0;
    for (int i = 0; i < count; ++i) {
        auto* cell = new OnboardingCell(content);
        if (configureCell) configureCell(cell, i);
        cell->show();
        cells.append(cell);
    }
    layoutSubviews();
}

bool OnboardingCollectionView::scrollToItem(int item, bool animated) {
    if (item < 0 || item >= cells.size()) return false;
    target = item;
    // For example, item 2 in a 375-wide view ends at x = −750.
    const QPoint end(-item * width(), 0);
    // A move already running is stopped first; it was started with DeleteWhenStopped, so it frees
    // itself and the QPointer clears.
    if (running) running->stop();
    if (!animated || !isVisible()) {
        content->move(end);
        return true;
    }
    auto* animation = new QPropertyAnimation(content, "pos", this);
    animation->setDuration(int(scrollDuration * 1000));
    animation->setStartValue(content->pos());
    animation->setEndValue(end);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    running = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return true;
}

void OnboardingCollectionView::layoutSubviews() {
    const QSize item = size();
    // Re-applying the target offset on every layout keeps the resting page in view after a resize.
    // With no cells the strip is still one page wide.
    content->setGeometry(-target * item.width(), 0, item.width() * std::max<int>(1, int(cells.size())), item.height());
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i]) cells[i]->setGeometry(i * item.width(), 0, item.width(), item.height());
}
