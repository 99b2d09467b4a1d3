#pragma once

#include "SettingItemView.h"

// A row of the settings tab's list of our other apps: the app's icon and name.
class AppItemView : public SettingItemView {
    Q_OBJECT
public:
    explicit AppItemView(QWidget* parent = nullptr);

protected:
    void setupViews() override;
    void setupLayout() override;
};
