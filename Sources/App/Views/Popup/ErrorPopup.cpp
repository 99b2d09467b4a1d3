#include "ErrorPopup.h"

#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QMouseEvent>


namespace {
const QString messageText = QStringLiteral("Something went wrong.\nPlease try again! ");
const QString detailsText = QStringLiteral("See Details");

void styleButton(ui::Button* button, const QString& title) {
    ui::TextAttributes attributes;
    attributes.font = appFont(18, FontWeight::bold);
    attributes.color = AppColor::primaryText;
    button->setAttributedTitle(ui::AttributedString(title, attributes));
    button->setBackgroundColor(AppColor::surface);
    button->setCornerRadius(25 * designScale());
    button->setClipsToBounds(true);
}
}  // namespace

ErrorPopup::ErrorPopup(QWidget* parent) : ui::View(parent) {
    setupViews();
    setupLayout();
    setupRx();
}

void ErrorPopup::setupViews() {
    setUserInteractionEnabled(true);
    frameView->setUserInteractionEnabled(true);
    opacityButton->setBackgroundColor(QColor(0, 0, 0, 204));
    frameView->setBackgroundColor(AppColor::popupBackground);
    frameView->setCornerRadius(25 * designScale());
    frameView->setClipsToBounds(true);

    titleLabel->setText(QStringLiteral("Error"));
    titleLabel->setTextColor(AppColor::primaryText);
    titleLabel->setFont(appFont(20, FontWeight::bold));

    // The message, with "See Details" as the tappable second run.
    subtitleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    subtitleLabel->setNumberOfLines(0);
    ui::TextAttributes plain;
    plain.font = appFont(14, FontWeight::regular);
    plain.color = AppColor::primaryText;
    ui::TextAttributes link;
    link.font = appFont(14, FontWeight::semiBold);
    link.color = AppColor::secondaryText;
    link.underline = true;
    ui::AttributedString subtitle(messageText, plain);
    subtitle.append(detailsText, link);
    subtitleLabel->setAttributedText(subtitle);
    tappableRange = TextRange{int(messageText.size()), int(detailsText.size())};

    errorCodeLabel->setText(QStringLiteral("Error code:"));
    errorCodeLabel->setTextColor(AppColor::primaryText);
    errorCodeLabel->setFont(appFont(14, FontWeight::bold));
    errorDetailLabel->setTextColor(AppColor::primaryText);
    errorDetailLabel->setFont(appFont(14, FontWeight::regular));
    errorDetailLabel->setNumberOfLines(0);
    errorFrame->setClipsToBounds(true);

    styleButton(contactUsButton, QStringLiteral("Send Email"));
    styleButton(okButton, QStringLiteral("OK"));

    subtitleLabel->installEventFilter(this);
}

void ErrorPopup::setupLayout() {
    const double s = designScale();
    ui::addSubview(this, opacityButton);
    ui::addSubview(this, frameView);
    for (QWidget* view : std::initializer_list<QWidget*>{titleLabel, subtitleLabel, errorFrame, contactUsButton, okButton})
        ui::addSubview(frameView, view);
    ui::addSubview(errorFrame, errorCodeLabel);
    ui::addSubview(errorFrame, errorDetailLabel);

    ui::layout(opacityButton).edges().equalTo(this);
    ui::layout(frameView).horizontalEdges().equalTo(this).inset(26 * s);
    ui::layout(frameView).centerY().equalTo(this);
    ui::layout(titleLabel).centerX().equalTo(frameView);
    ui::layout(titleLabel).top().equalTo(frameView).top().offset(20 * s);
    ui::layout(subtitleLabel).horizontalEdges().equalTo(frameView).inset(20 * s);
    ui::layout(subtitleLabel).top().equalTo(titleLabel).bottom().offset(20 * s);
    ui::layout(errorFrame).horizontalEdges().equalTo(frameView).inset(20 * s);
    errorFrameTop = ui::layout(errorFrame).top().equalTo(subtitleLabel).bottom().offset(0);
    errorFrameHeight = ui::layout(errorFrame).height().lessThanOrEqualTo(0.0);
    ui::layout(errorCodeLabel).leading().equalTo(errorFrame);
    ui::layout(errorCodeLabel).top().equalTo(errorFrame);
    ui::layout(errorDetailLabel).horizontalEdges().equalTo(errorFrame);
    ui::layout(errorDetailLabel).bottom().equalTo(errorFrame);
    ui::layout(errorDetailLabel).top().equalTo(errorCodeLabel).bottom().offset(5 * s);
    ui::layout(contactUsButton).top().equalTo(errorFrame).bottom().offset(20 * s);
    ui::layout(contactUsButton).leading().equalTo(frameView).leading().offset(20 * s);
    ui::layout(contactUsButton).bottom().equalTo(frameView).bottom().offset(-20 * s);
    ui::layout(contactUsButton).height().equalTo(50 * s);
    ui::layout(contactUsButton).width().equalTo(frameView).width().multipliedBy(0.423);
    ui::layout(okButton).trailing().equalTo(frameView).trailing().offset(-20 * s);
    ui::layout(okButton).centerY().equalTo(contactUsButton);
    ui::layout(okButton).height().equalTo(50 * s);
    ui::layout(okButton).width().equalTo(frameView).width().multipliedBy(0.423);
}

void ErrorPopup::setupRx() {
    auto bind = [this](ui::Button* button, std::function<void()> ErrorPopup::*action) {
        ui::throttledTap(button)
            .observeOn(Schedulers::main())
            .subscribe([this, action](const Unit&) {
                if (this->*action) (this->*action)();
                seam::lastAPIError.reset();
                errorModel.reset();
                setExpanded(false);
            })
            .disposedBy(disposeBag);
    };
    bind(opacityButton, &ErrorPopup::hidePopupAction);
    bind(okButton, &ErrorPopup::hidePopupAction);
    bind(contactUsButton, &ErrorPopup::contactUsAction);
}

void ErrorPopup::setExpanded(bool value) {
    expanded = value;
    errorFrameTop.setConstant(value ? 20 * designScale() : 0);
    errorFrameHeight.setConstant(value ? expandedMaxHeight * designScale() : 0);
}

void ErrorPopup::showDetails() {
    if (!errorModel) return;
    errorCodeLabel->setText(QStringLiteral("Error code: ") + QString::fromStdString(errorModel->statusCode));
    errorDetailLabel->setText(QString::fromStdString(errorModel->message));
    setExpanded(true);
    ui::animateLayout(this, 0.3);
}

void ErrorPopup::didTapLabel(QPointF location) {
    if (!tappableRange || subtitleLabel->attributedText().isEmpty()) return;
    oxulog::line("==========> vao 4");
    const int index = subtitleLabel->characterIndexAt(location);
    if (index >= 0 && tappableRange->contains(index)) showDetails();
}

bool ErrorPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == subtitleLabel.get()) {
        // The press is taken so that the release comes back to the label.
        if (event->type() == QEvent::MouseButtonPress) return true;
        if (event->type() == QEvent::MouseButtonRelease) {
            didTapLabel(static_cast<QMouseEvent*>(event)->position());
            return true;
        }
    }
    return ui::View::eventFilter(watched, event);
}
