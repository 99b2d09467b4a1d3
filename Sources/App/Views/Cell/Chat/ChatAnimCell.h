#pragma once

#include "Bases/BaseTableViewCell.h"
#include "Widgets/ActivityIndicator.h"
#include "Widgets/ImageView.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/View.h"

// The pending-reply row: a pill with a running indicator, preceded by a photo symbol while a
// picture is being generated.
class ChatAnimCell : public BaseTableViewCell {
    Q_OBJECT
public:
    explicit ChatAnimCell(QWidget* parent = nullptr);

    ui::Lazy<ui::View> bgFrame{this};
    ui::Lazy<ui::View> animFrame{this};
    ui::Lazy<ui::ImageView> imageIcon{this};
    ui::ActivityIndicator* loadingView = nullptr;

    // The two constraints the screen re-applies by the pending request's kind.
    ui::LayoutConstraint imageIconWidthConstraint;
    ui::LayoutConstraint loadingViewLeadingConstraint;
    // Text reply: only the indicator (icon width 0, no gap). Picture: the photo symbol first.
    void applyOutputMode(bool isTextMode);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    void setupViews();
    void setupLayout();
};
