#pragma once

#include "NotificationPopupType.h"
#include "Reactive/Rx.h"
#include "Widgets/Button.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"

#include <functional>

// The one confirmation popup: a dimmed background and a card titled "Notification" with the
// kind's message and "Cancel" + "OK", or a single centred "OK" for a failed request. The popup
// never hides itself; its host does that in the actions.
class NotificationPopup : public ui::View {
    Q_OBJECT
public:
    explicit NotificationPopup(QWidget* parent = nullptr);

    // The kind last configured on any screen.
    static inline NotificationPopupType lastType = NotificationPopupType::back;

    ui::Lazy<ui::Button> opacityButton{this};
    ui::Lazy<ui::View> frameView{this};
    ui::Lazy<ui::Label> titleLabel{this};
    ui::Lazy<ui::Label> subtitleLabel{this};
    ui::Lazy<ui::Button> cancelButton{this};
    ui::Lazy<ui::Button> acceptButton{this};
    ui::Lazy<ui::Button> centerButton{this};

    rx::DisposeBag disposeBag;
    std::function<void()> hidePopupAction;
    std::function<void()> cancelAction;
    std::function<void()> acceptAction;

    virtual void setupViews();
    virtual void setupLayout();
    virtual void setupRx();
    virtual void configure(NotificationPopupType type);
};
