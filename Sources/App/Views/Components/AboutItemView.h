#pragma once

#include "SettingItemView.h"

// A row of the settings tab's "About" list: symbol, title and a trailing chevron.
class AboutItemView : public SettingItemView {
    Q_OBJECT
public:
    explicit AboutItemView(QWidget* parent = nullptr);

    ui::Lazy<ui::ImageView> chevronImageView{this};

protected:
    void setupViews() override;
    void setupLayout() override;
};
