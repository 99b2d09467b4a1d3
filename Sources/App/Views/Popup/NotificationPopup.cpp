/*
 * Builds the confirmation popup in three fixed steps: styling, then adding views and constraints,
 * then tap bindings. The constructor runs them in that order because the layout step is also where
 * the views join the hierarchy. configure chooses between the Cancel and OK pair and the single
 * centred OK, and sets the message. Each tap calls one of the std::function actions that the host
 * assigns; an action that was never set does nothing.
 */
#include "NotificationPopup.h"

#include "PopupCard.h"

#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/LayerFocus.h"
#include "Widgets/Layout/ConstraintLayout.h"


NotificationPopup::NotificationPopup(QWidget* parent) : ui::View(parent) {
    setupViews();
    setupLayout();
    setupRx();
}

void NotificationPopup::setupViews() {
    popupcard::styleBackdropAndCard(opacityButton, frameView);
    popupcard::styleTitle(titleLabel, QStringLiteral("Notification"));

    subtitleLabel->setTextColor(AppColor::primaryText);
    subtitleLabel->setFont(appFont(14, FontWeight::regular));
    subtitleLabel->setNumberOfLines(0);
    subtitleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    popupcard::styleButton(cancelButton, QStringLiteral("Cancel"), AppColor::primaryText, AppColor::surface);
    popupcard::styleButton(acceptButton, QStringLiteral("OK"), AppColor::popupBackground, AppColor::accent);
    // acceptButton and centerButton look alike and both run acceptAction, so a kind's OK behaves
    // the same whichever button shows.
    popupcard::styleButton(centerButton, QStringLiteral("OK"), AppColor::popupBackground, AppColor::accent);
}

void NotificationPopup::setupLayout() {
    const double s = designScale();
    popupcard::addViews(this, opacityButton, frameView, {titleLabel, subtitleLabel, cancelButton, acceptButton, centerButton});
    // Return answers "OK", whichever of the two OK buttons the kind shows.
    ui::holdFocusWhileShown(this, [this] { return centerButton->isHidden() ? acceptButton.get() : centerButton.get(); });

    popupcard::layoutCard(this, opacityButton, frameView, titleLabel, subtitleLabel);
    popupcard::layoutButtonPair(frameView, subtitleLabel, cancelButton, acceptButton);
    // The centred button takes the pair's gaps of 20 and its 0.423 width, so the card's foot
    // matches either row.
    ui::layout(centerButton).top().equalTo(subtitleLabel).bottom().offset(20 * s);
    ui::layout(centerButton).centerX().equalTo(frameView);
    ui::layout(centerButton).bottom().equalTo(frameView).bottom().offset(-20 * s);
    ui::layout(centerButton).height().equalTo(50 * s);
    ui::layout(centerButton).width().equalTo(frameView).width().multipliedBy(0.423);
}

void NotificationPopup::setupRx() {
    // bind captures a pointer to the member rather than its value, so the action is read at tap
    // time and a host may assign it after construction.
    auto bind = [this](ui::Button* button, std::function<void()> NotificationPopup::*action) {
        popupcard::onTap(button, disposeBag, [this, action] {
            if (this->*action) (this->*action)();
        });
    };
    bind(opacityButton, &NotificationPopup::hidePopupAction);
    bind(cancelButton, &NotificationPopup::cancelAction);
    bind(acceptButton, &NotificationPopup::acceptAction);
    bind(centerButton, &NotificationPopup::acceptAction);
}

void NotificationPopup::configure(NotificationPopupType type) {
    // lastType is static, so every instance writes to the same value.
    lastType = type;
    // Only apiError uses the single button. For example, configure(delete_) shows Cancel and OK
    // under "Do you really want to delete this?".
    const bool single = type == NotificationPopupType::apiError;
    centerButton->setVisible(single);
    cancelButton->setVisible(!single);
    acceptButton->setVisible(!single);
    subtitleLabel->setText(notificationMessage(type));
}
