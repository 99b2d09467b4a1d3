/*
 * Builds a one-line message box: a bordered, rounded background holding a fixed-height text view
 * and a send button, placed with constraints scaled by designScale. The constructor runs
 * setupViews before setupLayout because the constraints name views that setupViews has already put
 * inside bgMessageView.
 */
#include "MessageView.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

MessageView::MessageView(QWidget* parent) : ui::View(parent) {
    setupViews();
    setupLayout();
}

void MessageView::setupViews() {
    const double s = designScale();
    bgMessageView->setBackgroundColor(AppColor::cellBackground);
    bgMessageView->setBorder(1, AppColor::messageBorder);
    bgMessageView->setCornerRadius(15 * s);
    // The form-input look: placeholder, black text on no fill, the regular 14 font.
    messageTextView->setPlaceholder(QStringLiteral("Type a message..."), AppColor::placeholder);
    messageTextView->setTextColor(AppColor::primaryText);
    messageTextView->setBackgroundColor(Qt::transparent);
    messageTextView->setFont(appFont(14, FontWeight::regular));
    // With the same minimum and maximum, the text view keeps a 40 scaled height however much is
    // typed, matching the height constraint below.
    messageTextView->setMinimumTextHeight(40 * s);
    messageTextView->setMaximumTextHeight(40 * s);
    sendButton->setImageNamed(QStringLiteral("icon_send_enable"), QSizeF(40 * s, 40 * s));
    ui::addSubview(this, bgMessageView);
    ui::addSubview(bgMessageView, messageTextView);
    ui::addSubview(bgMessageView, sendButton);
}

void MessageView::setupLayout() {
    const double s = designScale();
    // box: the whole view, 60 high
    ui::layout(bgMessageView).edges().equalTo(this);
    // With its edges pinned to the view and a fixed 60 height, the box also sets the whole view's
    // height.
    ui::layout(bgMessageView).height().equalTo(60 * s);
    // text: 10 inside the leading edge, centred, 10 before the send button, 40 high
    ui::layout(messageTextView).leading().equalTo(bgMessageView).leading().offset(10 * s);
    ui::layout(messageTextView).centerY().equalTo(bgMessageView);
    // The negative offset puts the text's trailing edge 10 scaled points before the button's
    // leading edge, so the text never runs under the button.
    ui::layout(messageTextView).trailing().equalTo(sendButton).leading().offset(-10 * s);
    ui::layout(messageTextView).height().equalTo(40 * s);
    // send: 15 inside the trailing edge, 40 × 40, 10 inside top and bottom
    ui::layout(sendButton).trailing().equalTo(bgMessageView).trailing().offset(-15 * s);
    ui::layout(sendButton).size().equalTo(QSizeF(40 * s, 40 * s));
    // 10 + 40 + 10 = 60, the box height; changing one of these numbers without the others leaves
    // the constraints in conflict.
    ui::layout(sendButton).top().equalTo(bgMessageView).top().offset(10 * s);
    ui::layout(sendButton).bottom().equalTo(bgMessageView).bottom().offset(-10 * s);
}
