#pragma once

#include "Widgets/Button.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/Layout/LayoutConstraint.h"
#include "Widgets/View.h"

// The two-state toggle of the input bar: a 30 × 30 circle with its icon when unselected, a pill
// with icon and title when selected. The change of width and icon position animates (0.3 s).
class AnimButton : public ui::View {
    Q_OBJECT
public:
    explicit AnimButton(QWidget* parent = nullptr);

    ui::Lazy<ui::Button> button{this};
    ui::Lazy<ui::ImageView> iconImageView{this};
    ui::Lazy<ui::Label> nameLabel{this};
    ui::LayoutConstraint buttonWidthConstraints;
    ui::LayoutConstraint iconLeadingConstraints;
    ui::LayoutConstraint iconCenterYConstraints;
    ui::LayoutConstraint iconCenterConstraints;
    ui::LayoutConstraint nameLeadingConstraints;

    virtual void setupViews();
    virtual void setupLayout();
    virtual void configure(const QString& symbolName, int iconWidth, const QString& title);
    virtual void setSelectedState(bool selected);

private:
    ui::LayoutConstraint iconSizeConstraints;
};
