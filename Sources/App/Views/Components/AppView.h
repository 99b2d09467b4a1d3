#pragma once

#include "Reactive/Rx.h"
#include "Widgets/Button.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/Switch.h"
#include "Widgets/View.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

// The settings tab's "App" section, three rows 60 high with 10 between them (200 in all): the
// voice pill showing the stored voice, the haptic feedback switch and the "Change app icon" row.
// It shows the voice itself and hands every user action to its owner, unthrottled.
class AppView : public ui::View {
    Q_OBJECT
public:
    explicit AppView(QWidget* parent = nullptr);

    ui::Lazy<ui::View> voiceView{this};
    ui::Lazy<ui::ImageView> voiceIcon{this};
    ui::Lazy<ui::Label> voiceLabel{this};
    ui::Lazy<ui::Button> pickVoiceButton{this};
    ui::Lazy<ui::Label> voiceNameLabel{this};
    ui::Lazy<ui::ImageView> arrowIcon{this};
    ui::Lazy<ui::View> hapticView{this};
    ui::Lazy<ui::ImageView> hapticIcon{this};
    ui::Lazy<ui::Label> hapticLabel{this};
    ui::Lazy<ui::Switch> hapticToggle{this};
    ui::Lazy<ui::Button> logoButton{this};
    ui::Lazy<ui::ImageView> logoIcon{this};
    ui::Lazy<ui::Label> changeIconLabel{this};
    rx::DisposeBag disposeBag;

    std::function<void()> pickVoiceAction;
    std::function<void()> changeIconActon;
    std::function<void(bool)> isOnHapticAction;

    // The name a voice is shown by ("alloy" is "Oxu 1" … "onyx" is "Oxu 4"); none for others.
    static std::optional<QString> voiceDisplayName(const std::string& voiceID);

protected:
    virtual void setupViews();
    virtual void setupLayout();
    virtual void setupRx();
};
