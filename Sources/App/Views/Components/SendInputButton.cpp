/*
 * The input bar's 30 × 30 button, showing a microphone, a stop square or an arrow as chosen by
 * setState. While recording, a 50 × 50 spreading-rings indicator runs behind it.
 * placeListeningView moves that indicator into the button's parent on every parent change, move
 * and resize, and again in setState. This keeps it centred on the button and stacked under it.
 * Clicks pass through the frame, the icon and the indicator to the button itself.
 */
#include "SendInputButton.h"

#include "AppColor.h"
#include "DesignScale.h"
#include "Widgets/IconRegistry.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QEvent>


SendInputButton::SendInputButton(QWidget* parent) : ui::Button(parent) {
    setupViews();
    setupLayout();
}

SendInputButton::~SendInputButton() {
    // The pulse may live in the parent: it goes with the button.
    if (listeningView && listeningView->parentWidget() != this) delete listeningView.data();
}

void SendInputButton::setupViews() {
    listeningView = new ui::ActivityIndicator(ui::ActivityIndicatorType::spreadingRings, this);
    listeningView->setColor(AppColor::separator);
    listeningView->setPadding(0);
    for (QWidget* part : {static_cast<QWidget*>(listeningView.data()), static_cast<QWidget*>(frameIconView.get()),
                          static_cast<QWidget*>(iconImageView.get())})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    iconImageView->setTintColor(AppColor::primaryText);
    iconImageView->setContentMode(ui::ContentMode::aspectFit);
}

void SendInputButton::setupLayout() {
    const double s = designScale();
    ui::addSubview(this, frameIconView);
    ui::addSubview(this, iconImageView);
    // frameIconView: on all edges of the button, 30 × 30 (which sizes the button)
    ui::layout(frameIconView).edges().equalTo(this);
    ui::layout(frameIconView).size().equalTo(QSizeF(30 * s, 30 * s));
    // icon: centred
    ui::layout(iconImageView).center().equalTo(this);
    placeListeningView();
}

bool SendInputButton::event(QEvent* event) {
    const bool handled = ui::Button::event(event);
    if (event->type() == QEvent::ParentChange) placeListeningView();
    return handled;
}

void SendInputButton::moveEvent(QMoveEvent* event) {
    ui::Button::moveEvent(event);
    placeListeningView();
}

void SendInputButton::resizeEvent(QResizeEvent* event) {
    ui::Button::resizeEvent(event);
    placeListeningView();
}

void SendInputButton::placeListeningView() {
    if (!listeningView) return;
    const double side = 50 * designScale();
    QWidget* host = parentWidget() ? parentWidget() : this;
    if (listeningView->parentWidget() != host) {
        // The running state is read before setParent, and the animation is restarted after it, so
        // a pulse that was running before the move is still running after it.
        const bool running = listeningView->isAnimating();
        listeningView->setParent(host);
        if (running) listeningView->startAnimating();
    }
    // At scale 1, a 30-wide button at (200, 10) in its parent centres the pulse at (215, 25). Its
    // rectangle is (190, 0, 50, 50), reaching 10 past each edge of the button.
    const QPointF centre = host == this ? QPointF(width() / 2.0, height() / 2.0) : QRectF(geometry()).center();
    listeningView->setGeometry(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side).toRect());
    // The larger pulse is drawn beneath the button rather than over its icon.
    if (host != this) listeningView->stackUnder(this);
}

namespace {

// What a tap does in each state, for screen readers and for finding the button by name.
QString nameFor(SendButtonState state) {
    // Send, and any value not listed, falls through to the name "Send".
    switch (state) {
    case SendButtonState::microphone: return QStringLiteral("Dictate");
    case SendButtonState::recording: return QStringLiteral("Stop dictation");
    case SendButtonState::send: break;
    }
    return QStringLiteral("Send");
}

QString symbolFor(SendButtonState state) {
    switch (state) {
    case SendButtonState::microphone: return QStringLiteral("mic.fill");
    case SendButtonState::recording: return QStringLiteral("square.fill");
    case SendButtonState::send: break;
    }
    // Send, and any number this build does not know.
    return QStringLiteral("arrow.up");
}

}  // namespace

void SendInputButton::setState(SendButtonState state) {
    // A hidden button gets no move events: place the pulse whenever it may start.
    placeListeningView();
    if (state == SendButtonState::recording) listeningView->startAnimating();
    else listeningView->stopAnimating();
    setAccessibleName(nameFor(state));
    const QString symbol = symbolFor(state);
    // When the icon set lacks the state's symbol, the microphone image is shown whatever the
    // state.
    if (ui::IconRegistry::shared().hasSymbol(symbol)) iconImageView->setSymbol(symbol, 18, ui::SymbolWeight::bold);
    else iconImageView->setImageNamed(QStringLiteral("ic_microphone"), true);
    // Tint and content mode are applied again after each image change, so the symbol and the
    // fallback are drawn the same way.
    iconImageView->setTintColor(AppColor::primaryText);
    iconImageView->setContentMode(ui::ContentMode::aspectFit);
}

QSize SendInputButton::sizeHint() const {
    // Matches the 30 × 30 frame constraint; at scale 1.5, for example, this gives 45.
    const int side = int(std::round(30 * designScale()));
    return QSize(side, side);
}
