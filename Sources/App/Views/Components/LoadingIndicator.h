#pragma once

#include "Widgets/ActivityIndicator.h"
#include "Widgets/View.h"

#include <memory>

// Holds an activity indicator (kind 4, 60 × 50, red, padding 50) that it does not show: the
// indicator is made but never added as a subview.
class LoadingIndicator : public ui::View {
    Q_OBJECT
public:
    explicit LoadingIndicator(QWidget* parent = nullptr);
    ~LoadingIndicator() override;

    std::unique_ptr<ui::ActivityIndicator> indicator;
};
