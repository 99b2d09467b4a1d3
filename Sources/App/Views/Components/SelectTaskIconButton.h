#pragma once

#include "Widgets/Button.h"
#include "Widgets/Label.h"

// The task editor's icon button: the task's emoji, then "Select"; its width follows the two.
class SelectTaskIconButton : public ui::Button {
    Q_OBJECT
public:
    explicit SelectTaskIconButton(QWidget* parent = nullptr);

    ui::Lazy<ui::Label> iconLabel{this};
    ui::Lazy<ui::Label> selectLabel{this};

    virtual void setupViews();
    // Shows an emoji in iconLabel, drawn whole in the colour emoji font.
    void setIcon(const QString& emoji);
};
