#pragma once

#include "Widgets/ActivityIndicator.h"
#include "Widgets/View.h"

// A spinner (activity indicator kind 4, 60 × 50, red, padding 50) centred in the view; it
// spins while the view is shown.
class LoadingIndicator : public ui::View {
    Q_OBJECT
public:
    explicit LoadingIndicator(QWidget* parent = nullptr);
    ~LoadingIndicator() override;

    ui::ActivityIndicator* indicator = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};
