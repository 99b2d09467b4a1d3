#pragma once

#include "Widgets/Button.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"

// A simple header: back chevron, centred title and an action button over a line (51 high).
class MainHeader : public ui::View {
    Q_OBJECT
public:
    explicit MainHeader(QWidget* parent = nullptr);

    ui::Lazy<ui::Button> backButton{this};
    ui::Lazy<ui::Label> titleLabel{this};
    ui::Lazy<ui::Button> actionButton{this};
    ui::Lazy<ui::View> bottomLineView{this};

    virtual void setupViews();
    virtual void setupLayout();

    QSize sizeHint() const override;
};
