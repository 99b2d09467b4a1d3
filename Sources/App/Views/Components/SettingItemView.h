#pragma once

#include "Reactive/Rx.h"
#include "Widgets/Button.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"

#include <functional>

// A settings list row (61 high): one button filling the row, with an icon and a title that
// the screen sets. Every click calls buttonAction, unthrottled.
class SettingItemView : public ui::View {
    Q_OBJECT
public:
    explicit SettingItemView(QWidget* parent = nullptr);

    ui::Lazy<ui::Button> button{this};
    ui::Lazy<ui::ImageView> iconImageView{this};
    ui::Lazy<ui::Label> titleLabel{this};
    std::function<void()> buttonAction;
    rx::DisposeBag disposeBag;

    static constexpr double rowHeight = 61;

protected:
    // Subclasses call these from their constructor, in this order.
    virtual void setupViews();
    virtual void setupLayout();
    virtual void setupRx();
};
