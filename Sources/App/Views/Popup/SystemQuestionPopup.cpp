/*
 * Shows one question over a whole window and delivers exactly one answer to it. present picks the
 * window and builds a popup as that window's child. It wraps the caller's callback in a shared
 * slot that is emptied before each call, so a button, Escape or the window going away each answer
 * at most once. The popup deletes itself after answering. While it is open, an event filter on the
 * window makes it follow the window's size and stay above the window's other children.
 */
#include "SystemQuestionPopup.h"

#include "PopupCard.h"

#include "Consent/ConsentForm.h"
#include "System/TrackingPermission.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/EscapeKey.h"
#include "Widgets/LayerFocus.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/Screen.h"
#include "Widgets/Spring.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

#include <utility>

// The window must not be null, because its rect is read below. present constructs the popup only
// once it has found a window.
SystemQuestionPopup::SystemQuestionPopup(QWidget* window) : ui::View(window) {
    setObjectName(QStringLiteral("systemQuestionPopup"));
    setupViews();
    setupLayout();
    setupRx();
    // Over the whole window, whatever it shows and however it is resized.
    setGeometry(window->rect());
    window->installEventFilter(this);
}

void SystemQuestionPopup::setupViews() {
    popupcard::styleBackdropAndCard(opacityButton, frameView);
    // Keeps Tab focus off the backdrop, leaving it to the two answers.
    opacityButton->setFocusPolicy(Qt::NoFocus);
    opacityButton->setAccessibleName(QStringLiteral("Popup background"));

    titleLabel->setTextColor(AppColor::primaryText);
    titleLabel->setFont(appFont(20, FontWeight::bold));
    titleLabel->setNumberOfLines(0);
    titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    subtitleLabel->setTextColor(AppColor::secondaryText);
    subtitleLabel->setFont(appFont(14, FontWeight::regular));
    subtitleLabel->setNumberOfLines(0);
    subtitleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

void SystemQuestionPopup::setupLayout() {
    const double s = designScale();
    popupcard::addViews(this, opacityButton, frameView, {titleLabel, subtitleLabel, acceptButton, declineButton});
    popupcard::layoutCard(this, opacityButton, frameView, titleLabel, subtitleLabel);
    ui::layout(titleLabel).horizontalEdges().equalTo(frameView).inset(20 * s);
    // Stacked, the accepting answer first: the declining one can be a long phrase.
    ui::layout(acceptButton).top().equalTo(subtitleLabel).bottom().offset(20 * s);
    ui::layout(acceptButton).horizontalEdges().equalTo(frameView).inset(20 * s);
    ui::layout(acceptButton).height().equalTo(50 * s);
    ui::layout(declineButton).top().equalTo(acceptButton).bottom().offset(10 * s);
    ui::layout(declineButton).horizontalEdges().equalTo(frameView).inset(20 * s);
    ui::layout(declineButton).height().equalTo(50 * s);
    ui::layout(declineButton).bottom().equalTo(frameView).bottom().offset(-20 * s);
}

void SystemQuestionPopup::setupRx() {
    popupcard::onTap(acceptButton, disposeBag, [this] { answer(SystemQuestionAnswer::accepted); });
    popupcard::onTap(declineButton, disposeBag, [this] { answer(SystemQuestionAnswer::declined); });
    ui::setEscapeAction(this, [this] { answer(SystemQuestionAnswer::dismissed); });
    ui::holdFocusWhileShown(this, [this] { return acceptButton.get(); });
}

// A second ask replaces the pending callback without calling it.
void SystemQuestionPopup::ask(const SystemQuestion& question, std::function<void(SystemQuestionAnswer)> done) {
    answered = std::move(done);
    titleLabel->setText(question.title);
    subtitleLabel->setText(question.message);
    popupcard::styleButton(acceptButton, question.acceptTitle, AppColor::popupBackground, AppColor::accent);
    popupcard::styleButton(declineButton, question.declineTitle, AppColor::primaryText, AppColor::surface);
    acceptButton->setAccessibleName(question.acceptTitle);
    declineButton->setAccessibleName(question.declineTitle);
    show();
    raise();
    // Layout runs before the spring, so the card animates from its settled geometry.
    ui::layoutIfNeeded(this);
    ui::springIn(frameView, 0.8, 0.6, 0.3, 5);
}

void SystemQuestionPopup::answer(SystemQuestionAnswer value) {
    // The callback is cleared before hide, deleteLater and the call. A second tap or Escape
    // arriving before deletion therefore returns here, and the callback runs last, after the popup
    // is already hidden.
    if (!answered) return;
    auto call = std::move(answered);
    answered = nullptr;
    hide();
    deleteLater();
    call(value);
}

bool SystemQuestionPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        // Anything added to the window later still sits below the question.
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) raise();
    }
    return ui::View::eventFilter(watched, event);
}

void SystemQuestionPopup::present(QWidget* over, const SystemQuestion& question,
                                  std::function<void(SystemQuestionAnswer)> answered) {
    // The window is chosen in this order: the window of over, then the main window, then the
    // active one.
    QWidget* window = over ? over->window() : ui::Screen::shared().mainWindow();
    if (!window) window = QApplication::activeWindow();
    if (!window) {
        // Nothing to draw over: the question stays open for a later launch.
        if (answered) answered(SystemQuestionAnswer::dismissed);
        return;
    }
    auto* popup = new SystemQuestionPopup(window);
    // The window closing with the question open answers it as dismissed.
    auto guard = std::make_shared<std::function<void(SystemQuestionAnswer)>>(std::move(answered));
    QObject::connect(popup, &QObject::destroyed, [guard] {
        if (*guard) std::exchange(*guard, nullptr)(SystemQuestionAnswer::dismissed);
    });
    popup->ask(question, [guard](SystemQuestionAnswer value) {
        if (*guard) std::exchange(*guard, nullptr)(value);
    });
}

void SystemQuestionPopup::installAsPresenter() {
    TrackingPermission::shared().setQuestionPresenter(&SystemQuestionPopup::present);
    ConsentForm::setPresenter(&SystemQuestionPopup::present);
}
