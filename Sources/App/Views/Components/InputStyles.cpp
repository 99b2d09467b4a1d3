/*
 * Two style helpers for the chat input: one sets a text view's look and height range, the other
 * picks a send button's picture from its enabled state.
 */
#include "InputStyles.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"

#include "Widgets/Button.h"
#include "Widgets/TextView.h"

#include <QTextDocument>

#include <algorithm>

void applyChatInputStyle(ui::TextView* textView, const QString& placeholder) {
    const double s = designScale();
    textView->setPlaceholder(placeholder, AppColor::placeholder);
    textView->setTextColor(AppColor::primaryText);
    textView->setBackgroundColor(Qt::transparent);
    textView->setFont(appFont(15, FontWeight::regular));
    // The document margin and the insets are both zeroed, so the text starts at the view's edge
    // and the surrounding layout alone sets the spacing.
    textView->document()->setDocumentMargin(0);
    textView->setInsets(QMargins());
    textView->setMinimumTextHeight(50 * s);
    textView->setMaximumTextHeight(140 * s);
}

void setSendButtonImage(ui::Button* button, bool enabled) {
    // The picture fills the button's smaller side, so it keeps its aspect.
    const double side = std::min(button->width(), button->height());
    // Before layout the button's size is 0, so its size hint is used instead. A 30 × 40 button
    // gets a 30 × 30 picture.
    const QSizeF size = side > 0 ? QSizeF(side, side) : QSizeF(button->sizeHint());
    button->setImageNamed(enabled ? QStringLiteral("icon_send_enable") : QStringLiteral("icon_send_disable"), size);
}
