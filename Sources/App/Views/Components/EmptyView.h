#pragma once

#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"

// The history's placeholder while there is no conversation: a tray and "Your history is
// empty." centred on the screen background. Its owner listens for clicks on centerView.
class EmptyView : public ui::View {
    Q_OBJECT
public:
    explicit EmptyView(QWidget* parent = nullptr);

    ui::Lazy<ui::View> centerView{this};
    ui::Lazy<ui::ImageView> iconEmpty{centerView.get()};
    ui::Lazy<ui::Label> desLabel{centerView.get()};

private:
    void setupViews();
    void setupLayout();
};
