/*
 * Builds the error card: a dimmed backdrop, a title, a message whose trailing "See Details" run is
 * tappable, a collapsible frame holding the error code and message, and two buttons. setupViews
 * styles the views and records the character range of the tappable run. setupLayout keeps the
 * frame's top gap and height cap as constraints, both starting at zero so the frame begins
 * collapsed. A release on the subtitle reaches didTapLabel through eventFilter; a hit inside the
 * range calls showDetails, which fills the labels from errorModel and animates the frame open.
 * Every button tap runs the host's action, then drops the stored errors and collapses the frame.
 */
#include "ErrorPopup.h"

#include "PopupCard.h"

#include "Foundation/Log.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/LayerFocus.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QMouseEvent>


namespace {
// The tappable run starts right after this string, so its length, including the final newline-free
// trailing space, decides where "See Details" begins; editing it moves the range with it.
const QString messageText = QStringLiteral("Something went wrong.\nPlease try again! ");
const QString detailsText = QStringLiteral("See Details");

void styleButton(ui::Button* button, const QString& title) {
    popupcard::styleButton(button, title, AppColor::primaryText, AppColor::surface);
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
    popupcard::styleBackdropAndCard(opacityButton, frameView);
    popupcard::styleTitle(titleLabel, QStringLiteral("Error"));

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
    // The range is derived from the two strings, never typed in: location is the message's length
    // and length is 11 for "See Details", so only character indices from location to location + 10
    // count as a tap.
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

    // Without this filter the label would never report where it was released, and the details
    // could not be opened.
    subtitleLabel->installEventFilter(this);
}

void ErrorPopup::setupLayout() {
    const double s = designScale();
    popupcard::addViews(this, opacityButton, frameView, {titleLabel, subtitleLabel, errorFrame, contactUsButton, okButton});
    // Return acknowledges the error, as "OK" does.
    ui::holdFocusWhileShown(this, [this] { return okButton.get(); });
    ui::addSubview(errorFrame, errorCodeLabel);
    ui::addSubview(errorFrame, errorDetailLabel);

    popupcard::layoutCard(this, opacityButton, frameView, titleLabel, subtitleLabel);
    ui::layout(errorFrame).horizontalEdges().equalTo(frameView).inset(20 * s);
    // The top gap is kept as a handle so setExpanded can switch it between 0 and 20 × scale
    // without rebuilding the layout.
    errorFrameTop = ui::layout(errorFrame).top().equalTo(subtitleLabel).bottom().offset(0);
    // A height cap of zero together with clipping hides the frame and its labels while collapsed;
    // as a cap rather than a fixed height, it lets a short error take less than the full expanded
    // maximum.
    errorFrameHeight = ui::layout(errorFrame).height().lessThanOrEqualTo(0.0);
    ui::layout(errorCodeLabel).leading().equalTo(errorFrame);
    ui::layout(errorCodeLabel).top().equalTo(errorFrame);
    ui::layout(errorDetailLabel).horizontalEdges().equalTo(errorFrame);
    ui::layout(errorDetailLabel).bottom().equalTo(errorFrame);
    ui::layout(errorDetailLabel).top().equalTo(errorCodeLabel).bottom().offset(5 * s);
    popupcard::layoutButtonPair(frameView, errorFrame, contactUsButton, okButton);
}

void ErrorPopup::setupRx() {
    // The action is passed as a member pointer and read only at tap time, so the host may set or
    // replace hidePopupAction and contactUsAction after construction. The action runs before the
    // reset, so it can still read errorModel.
    auto bind = [this](ui::Button* button, std::function<void()> ErrorPopup::*action) {
        popupcard::onTap(button, disposeBag, [this, action] {
            if (this->*action) (this->*action)();
            lastAPIError.reset();
            errorModel.reset();
            setExpanded(false);
        });
    };
    bind(opacityButton, &ErrorPopup::hidePopupAction);
    bind(okButton, &ErrorPopup::hidePopupAction);
    bind(contactUsButton, &ErrorPopup::contactUsAction);
}

void ErrorPopup::setExpanded(bool value) {
    expanded = value;
    // At scale 1, expanding sets a 20-point gap and a 350-point cap; collapsing sets both back to
    // 0.
    errorFrameTop.setConstant(value ? 20 * designScale() : 0);
    errorFrameHeight.setConstant(value ? expandedMaxHeight * designScale() : 0);
}

void ErrorPopup::showDetails() {
    // With no stored error there is nothing to show, so a tap on "See Details" leaves the card
    // unchanged.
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
    // A negative index, meaning the point hit no character, is ignored like a hit outside the run.
    if (index >= 0 && tappableRange->contains(index)) showDetails();
}

bool ErrorPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == subtitleLabel.get()) {
        // The press is taken so that the release comes back to the label.
        if (event->type() == QEvent::MouseButtonPress) return true;
        if (event->type() == QEvent::MouseButtonRelease) {
            // The position is in the label's own coordinates, which is what characterIndexAt
            // expects.
            didTapLabel(static_cast<QMouseEvent*>(event)->position());
            return true;
        }
    }
    // All other events, and every event for other objects, go to the base filter unchanged.
    return ui::View::eventFilter(watched, event);
}
