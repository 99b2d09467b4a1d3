#include "NotificationPopup.h"

#include "Dispatch/Schedulers.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"


namespace {
ui::AttributedString buttonTitle(const QString& text, const QColor& color) {
    ui::TextAttributes attributes;
    attributes.font = appFont(18, FontWeight::bold);
    attributes.color = color;
    return ui::AttributedString(text, attributes);
}

void styleRounded(ui::Button* button, const QColor& background) {
    button->setBackgroundColor(background);
    button->setCornerRadius(25 * designScale());
    button->setClipsToBounds(true);
}
}  // namespace

NotificationPopup::NotificationPopup(QWidget* parent) : ui::View(parent) {
    setupViews();
    setupLayout();
    setupRx();
}

void NotificationPopup::setupViews() {
    opacityButton->setBackgroundColor(QColor(0, 0, 0, 204));
    frameView->setBackgroundColor(AppColor::popupBackground);
    frameView->setCornerRadius(25 * designScale());
    frameView->setClipsToBounds(true);

    titleLabel->setText(QStringLiteral("Notification"));
    titleLabel->setTextColor(AppColor::primaryText);
    titleLabel->setFont(appFont(20, FontWeight::bold));

    subtitleLabel->setTextColor(AppColor::primaryText);
    subtitleLabel->setFont(appFont(14, FontWeight::regular));
    subtitleLabel->setNumberOfLines(0);
    subtitleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    cancelButton->setAttributedTitle(buttonTitle(QStringLiteral("Cancel"), AppColor::primaryText));
    styleRounded(cancelButton, AppColor::surface);
    acceptButton->setAttributedTitle(buttonTitle(QStringLiteral("OK"), AppColor::popupBackground));
    styleRounded(acceptButton, AppColor::accent);
    centerButton->setAttributedTitle(buttonTitle(QStringLiteral("OK"), AppColor::popupBackground));
    styleRounded(centerButton, AppColor::accent);
}

void NotificationPopup::setupLayout() {
    const double s = designScale();
    ui::addSubview(this, opacityButton);
    ui::addSubview(this, frameView);
    for (QWidget* view : std::initializer_list<QWidget*>{titleLabel, subtitleLabel, cancelButton, acceptButton, centerButton})
        ui::addSubview(frameView, view);

    ui::layout(opacityButton).edges().equalTo(this);
    ui::layout(frameView).horizontalEdges().equalTo(this).inset(26 * s);
    ui::layout(frameView).centerY().equalTo(this);
    ui::layout(titleLabel).centerX().equalTo(frameView);
    ui::layout(titleLabel).top().equalTo(frameView).top().offset(20 * s);
    ui::layout(subtitleLabel).horizontalEdges().equalTo(frameView).inset(20 * s);
    ui::layout(subtitleLabel).top().equalTo(titleLabel).bottom().offset(20 * s);
    ui::layout(cancelButton).top().equalTo(subtitleLabel).bottom().offset(20 * s);
    ui::layout(cancelButton).leading().equalTo(frameView).leading().offset(20 * s);
    ui::layout(cancelButton).bottom().equalTo(frameView).bottom().offset(-20 * s);
    ui::layout(cancelButton).height().equalTo(50 * s);
    ui::layout(cancelButton).width().equalTo(frameView).width().multipliedBy(0.423);
    ui::layout(acceptButton).trailing().equalTo(frameView).trailing().offset(-20 * s);
    ui::layout(acceptButton).centerY().equalTo(cancelButton);
    ui::layout(acceptButton).height().equalTo(50 * s);
    ui::layout(acceptButton).width().equalTo(frameView).width().multipliedBy(0.423);
    ui::layout(centerButton).top().equalTo(subtitleLabel).bottom().offset(20 * s);
    ui::layout(centerButton).centerX().equalTo(frameView);
    ui::layout(centerButton).bottom().equalTo(frameView).bottom().offset(-20 * s);
    ui::layout(centerButton).height().equalTo(50 * s);
    ui::layout(centerButton).width().equalTo(frameView).width().multipliedBy(0.423);
}

void NotificationPopup::setupRx() {
    auto bind = [this](ui::Button* button, std::function<void()> NotificationPopup::*action) {
        ui::throttledTap(button)
            .observeOn(Schedulers::main())
            .subscribe([this, action](const Unit&) {
                if (this->*action) (this->*action)();
            })
            .disposedBy(disposeBag);
    };
    bind(opacityButton, &NotificationPopup::hidePopupAction);
    bind(cancelButton, &NotificationPopup::cancelAction);
    bind(acceptButton, &NotificationPopup::acceptAction);
    bind(centerButton, &NotificationPopup::acceptAction);
}

void NotificationPopup::configure(NotificationPopupType type) {
    lastType = type;
    const bool single = type == NotificationPopupType::apiError;
    centerButton->setVisible(single);
    cancelButton->setVisible(!single);
    acceptButton->setVisible(!single);
    subtitleLabel->setText(notificationMessage(type));
}
