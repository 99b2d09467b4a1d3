#include "LoadingIndicator.h"

LoadingIndicator::LoadingIndicator(QWidget* parent) : ui::View(parent), indicator(std::make_unique<ui::ActivityIndicator>(4)) {
    indicator->setGeometry(0, 0, 60, 50);
    indicator->setColor(QColor(255, 59, 48));
    indicator->setPadding(50);
}

LoadingIndicator::~LoadingIndicator() = default;
