/*
 * Holds an activity indicator that is recentred on every resize and spins only while the view is
 * shown.
 */
#include "LoadingIndicator.h"

LoadingIndicator::LoadingIndicator(QWidget* parent) : ui::View(parent), indicator(new ui::ActivityIndicator(4, this)) {
    indicator->setGeometry(0, 0, 60, 50);
    indicator->setColor(QColor(255, 59, 48));
    indicator->setPadding(50);
    indicator->setHidesWhenStopped(false);
}

LoadingIndicator::~LoadingIndicator() = default;

void LoadingIndicator::resizeEvent(QResizeEvent* event) {
    ui::View::resizeEvent(event);
    // The spinner is placed at integer halves of the leftover space: in a 100 × 80 view, the 60 ×
    // 50 spinner lands at (20, 15).
    indicator->move((width() - indicator->width()) / 2, (height() - indicator->height()) / 2);
}

void LoadingIndicator::showEvent(QShowEvent* event) {
    ui::View::showEvent(event);
    indicator->startAnimating();
}

void LoadingIndicator::hideEvent(QHideEvent* event) {
    ui::View::hideEvent(event);
    indicator->stopAnimating();
}
