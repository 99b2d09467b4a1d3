#pragma once

#include "Widgets/ImageView.h"
#include "Widgets/TableViewCell.h"
#include "Widgets/Layout/LayoutConstraint.h"

// An app-icon preview of the icon chooser. Selected, it gets a 2-point border and the preview
// shrinks 5 from every edge (animated over 0.3 s).
class LogoCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    explicit LogoCell(QWidget* parent = nullptr);

    ui::Lazy<ui::ImageView> iconApp{this};

    void setSelected(bool selected) override;
    virtual void setSelectedState(bool selected);

protected:
    virtual void setupViews();

private:
    ui::LayoutConstraint iconEdges;
};
