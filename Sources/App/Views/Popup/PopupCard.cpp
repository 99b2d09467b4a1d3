/*
 * Holds the shared parts of the alert popups: styling functions, addViews, layout functions and
 * onTap. addViews builds the hierarchy (backdrop, then card, then the card's views) and hooks up
 * Escape. The popups call addViews before any layout function, then bind taps with onTap. All
 * sizes are multiplied by designScale, so the numbers here are design points.
 */
#include "PopupCard.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/EscapeKey.h"
#include "Widgets/Layout/ConstraintLayout.h"

namespace popupcard {

void styleBackdropAndCard(ui::Button* backdrop, ui::View* card) {
    // An alpha of 204 out of 255 gives a black that is about 80% opaque.
    backdrop->setBackgroundColor(QColor(0, 0, 0, 204));
    card->setBackgroundColor(AppColor::popupBackground);
    card->setCornerRadius(25 * designScale());
    card->setClipsToBounds(true);
}

void styleTitle(ui::Label* title, const QString& text) {
    title->setText(text);
    title->setTextColor(AppColor::primaryText);
    title->setFont(appFont(20, FontWeight::bold));
}

void styleButton(ui::Button* button, const QString& title, const QColor& titleColor, const QColor& background) {
    ui::TextAttributes attributes;
    attributes.font = appFont(18, FontWeight::bold);
    attributes.color = titleColor;
    button->setAttributedTitle(ui::AttributedString(title, attributes));
    button->setBackgroundColor(background);
    // At the 50-point button height used below, a radius of 25 makes pill-shaped ends.
    button->setCornerRadius(25 * designScale());
    button->setClipsToBounds(true);
}

void addViews(ui::View* popup, ui::Button* backdrop, ui::View* card, std::initializer_list<QWidget*> cardViews) {
    ui::addSubview(popup, backdrop);
    ui::addSubview(popup, card);
    // The card's views are added in the order listed.
    for (QWidget* view : cardViews) ui::addSubview(card, view);
    closeOnEscape(popup, backdrop);
}

void closeOnEscape(QWidget* popup, ui::Button* backdrop) {
    // Escape does what the backdrop does, so Tab never stops on the backdrop.
    backdrop->setFocusPolicy(Qt::NoFocus);
    // The action clicks the backdrop, so Escape runs whatever tap handler the popup bound to the
    // backdrop.
    ui::setEscapeAction(popup, whileAlive(backdrop, [backdrop] { backdrop->click(); }));
}

void confirmOnReturn(ui::TextField* field, ui::Button* confirm) {
    // Using confirm as the connection's context object means Qt drops the connection when confirm
    // is destroyed.
    QObject::connect(field, &QLineEdit::returnPressed, confirm, [confirm] { confirm->click(); });
}

void confirmOnReturn(ui::TextView* text, ui::Button* confirm) {
    text->setReturnAction(whileAlive(confirm, [confirm] { confirm->click(); }));
}

void layoutCardWidth(ui::View* popup, ui::View* card, double inset) {
    // Just below required: the insets give way only to the widest card, never to a long text.
    ui::layout(card).horizontalEdges().equalTo(popup).inset(inset).priority(ui::LayoutPriority::required - 1);
    ui::layout(card).width().lessThanOrEqualTo(maximumCardWidth * designScale());
    ui::layout(card).centerX().equalTo(popup);
}

void layoutCard(ui::View* popup, ui::Button* backdrop, ui::View* card, ui::Label* title, ui::Label* subtitle) {
    const double s = designScale();
    ui::layout(backdrop).edges().equalTo(popup);
    layoutCardWidth(popup, card, 26 * s);
    // Only the card's centre is pinned vertically, so its height comes from the content
    // constraints.
    ui::layout(card).centerY().equalTo(popup);
    ui::layout(title).centerX().equalTo(card);
    ui::layout(title).top().equalTo(card).top().offset(20 * s);
    ui::layout(subtitle).horizontalEdges().equalTo(card).inset(20 * s);
    ui::layout(subtitle).top().equalTo(title).bottom().offset(20 * s);
}

void layoutButtonPair(ui::View* card, QWidget* above, ui::Button* leading, ui::Button* trailing) {
    const double s = designScale();
    // The top gap of 20 under above and the bottom gap of 20 to the card's foot fix the card's
    // height. For example, each button in a 440-wide card is 186.12 wide, leaving 27.76 between
    // the two.
    ui::layout(leading).top().equalTo(above).bottom().offset(20 * s);
    ui::layout(leading).leading().equalTo(card).leading().offset(20 * s);
    ui::layout(leading).bottom().equalTo(card).bottom().offset(-20 * s);
    ui::layout(leading).height().equalTo(50 * s);
    ui::layout(leading).width().equalTo(card).width().multipliedBy(0.423);
    ui::layout(trailing).trailing().equalTo(card).trailing().offset(-20 * s);
    // The trailing button is aligned to the leading one's centre rather than to the card, so the
    // two always share a row.
    ui::layout(trailing).centerY().equalTo(leading);
    ui::layout(trailing).height().equalTo(50 * s);
    ui::layout(trailing).width().equalTo(card).width().multipliedBy(0.423);
}

void onTap(ui::Button* button, rx::DisposeBag& disposeBag, std::function<void()> action) {
    // Taps come through ui::throttledTap and are handled on the main scheduler. The subscription
    // lives in the caller's disposeBag, so it ends when that bag does.
    ui::throttledTap(button)
        .observeOn(Schedulers::main())
        .subscribe([action = std::move(action)](const Unit&) { action(); })
        .disposedBy(disposeBag);
}

}  // namespace popupcard
