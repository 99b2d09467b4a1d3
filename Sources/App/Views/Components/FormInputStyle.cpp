/*
 * Styles a multi-line text view as a rounded, filled input box with fixed insets, whose height
 * grows with its text from 40 to 70 design points.
 */
#include "FormInputStyle.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"
#include "Widgets/LayerEffect.h"
#include "Widgets/TextView.h"

#include <QTextDocument>

#include <cmath>

void applyFormInputStyle(ui::TextView* textView, const QString& placeholder) {
    const double s = designScale();
    textView->setPlaceholder(placeholder, AppColor::placeholder);
    textView->setMinimumTextHeight(40 * s);
    textView->setMaximumTextHeight(70 * s);
    textView->setTextColor(AppColor::primaryText);
    textView->setBackgroundColor(AppColor::surface);
    // The insets lie outside the text area: the box around them wears the same colour.
    QPalette palette = textView->palette();
    palette.setColor(QPalette::Window, AppColor::surface);
    textView->setPalette(palette);
    textView->setAutoFillBackground(true);
    // The corner effect is parented to the text view, and setting it replaces and deletes any
    // effect the view already had.
    auto* corners = new ui::LayerEffect(textView);
    corners->setCornerRadius(10 * s);
    corners->setClips(true);
    textView->setGraphicsEffect(corners);
    textView->setFont(appFont(14, FontWeight::regular));
    // With the document margin at 0, the insets below alone set the padding. At s = 1.1 they round
    // to 8 at the sides and 9 at the top and bottom.
    textView->document()->setDocumentMargin(0);
    textView->setInsets(QMargins(int(std::lround(7 * s)), int(std::lround(8 * s)), int(std::lround(7 * s)),
                                 int(std::lround(8 * s))));
    textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}
