#pragma once

#include "Bases/BaseCollectionViewCell.h"
#include "Widgets/ImageView.h"

#include <QColor>

// One page of the onboarding carousel: a soft wash of the page's tint fading into the screen
// colour fills the whole page, and the page picture sits in the space above the texts.
class OnboardingCell : public BaseCollectionViewCell {
    Q_OBJECT
public:
    // What the page keeps free at its foot for the title, the subtitle and Continue.
    static constexpr double textAreaHeight = 270;

    explicit OnboardingCell(QWidget* parent = nullptr);

    ui::Lazy<ui::ImageView> thumbImageView{this};

    void setTint(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor tint;
};
