#pragma once

#include "Widgets/Button.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"

class QVariantAnimation;

// The two-state toggle of the input bar: a 30 × 30 circle with its icon when unselected, a pill
// with icon and title when selected. The change of width and icon position animates (0.3 s).
class AnimButton : public ui::View {
    Q_OBJECT
public:
    explicit AnimButton(QWidget* parent = nullptr);

    ui::Lazy<ui::Button> button{this};
    ui::Lazy<ui::ImageView> iconImageView{this};
    ui::Lazy<ui::Label> nameLabel{this};

    virtual void setupViews();
    virtual void setupLayout();
    virtual void configure(const QString& symbolName, int iconWidth, const QString& title);
    virtual void setSelectedState(bool selected);
    bool isSelectedState() const { return selectedState; }

    QSize sizeHint() const override;

protected:
    void layoutSubviews() override;

private:
    double targetWidth() const;

    bool selectedState = false;
    double iconWidth = 20;
    double shownWidth = 30;
    double progress = 1.0;  // of the running change, 0 → 1
    double fromWidth = 30;
    double fromIconX = 0;
    QVariantAnimation* animation = nullptr;
};
