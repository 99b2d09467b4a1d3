/*
 * A 40 × 40 round button with a 70 × 70 activity indicator that has to sit behind it although it
 * is larger. The indicator is held through a QPointer. placeListeningView moves it into the
 * button's parent whenever the button changes parent, size or position, keeping it centred on the
 * button and stacked just below it.
 */
#include "SendButton.h"

#include "AppColor.h"
#include "DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QEvent>

#include <cmath>

SendButton::SendButton(QWidget* parent) : ui::Button(parent) {
    setupViews();
    setupLayout();
}

SendButton::~SendButton() {
    // Once moved to the parent, the indicator is no longer this button's child, so it would
    // outlive the button. While it is still a child, Qt deletes it with the button, and deleting
    // it here as well would free it twice.
    if (listeningView && listeningView->parentWidget() != this) delete listeningView.data();
}

void SendButton::setupViews() {
    listeningView = new ui::ActivityIndicator(16, this);
    listeningView->setColor(AppColor::separator);
    frameIconView->setBackgroundColor(AppColor::separator);
    frameIconView->setCornerRadius(20 * designScale());
    for (QWidget* part : {static_cast<QWidget*>(listeningView.data()), static_cast<QWidget*>(frameIconView.get()),
                          static_cast<QWidget*>(iconImageView.get())})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::addSubview(this, frameIconView);
    ui::addSubview(this, iconImageView);
}

void SendButton::setupLayout() {
    const double s = designScale();
    // disc: on all edges of the button, 40 × 40
    ui::layout(frameIconView).edges().equalTo(this);
    ui::layout(frameIconView).size().equalTo(QSizeF(40 * s, 40 * s));
    // icon: centred
    ui::layout(iconImageView).center().equalTo(this);
    placeListeningView();
}

bool SendButton::event(QEvent* event) {
    const bool handled = ui::Button::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Resize) placeListeningView();
    return handled;
}

void SendButton::moveEvent(QMoveEvent* event) {
    ui::Button::moveEvent(event);
    placeListeningView();
}

void SendButton::placeListeningView() {
    if (!listeningView) return;
    // pulse: centred on the button, 70 × 70
    const double side = 70 * designScale();
    QWidget* host = parentWidget() ? parentWidget() : this;
    if (listeningView->parentWidget() != host) listeningView->setParent(host);
    // In the parent, the centre of the button's geometry is used. At scale 1, a 40 × 40 button at
    // (100, 20) centres the pulse at (120, 40), so the pulse's rectangle starts at (85, 5).
    const QPointF centre = host == this ? QPointF(width() / 2.0, height() / 2.0) : QRectF(geometry()).center();
    listeningView->setGeometry(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side).toRect());
    if (host != this) listeningView->stackUnder(this);
}

QSize SendButton::sizeHint() const {
    const int side = int(std::round(40 * designScale()));
    return QSize(side, side);
}
