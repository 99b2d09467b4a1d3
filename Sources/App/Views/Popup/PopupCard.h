#pragma once

#include "Reactive/Rx.h"
#include "Widgets/Button.h"
#include "Widgets/Label.h"
#include "Widgets/TextField.h"
#include "Widgets/TextView.h"
#include "Widgets/View.h"

#include <QColor>
#include <QString>

#include <functional>

// The parts the alert popups share: a dimmed full-size backdrop button behind a rounded card with
// a bold centred title over a subtitle, and pill buttons at the card's foot.
namespace popupcard {

// Colours the backdrop and rounds the card.
void styleBackdropAndCard(ui::Button* backdrop, ui::View* card);
// The card's bold title.
void styleTitle(ui::Label* title, const QString& text);
// A rounded button with a bold title.
void styleButton(ui::Button* button, const QString& title, const QColor& titleColor, const QColor& background);

// The widest a popup card grows on a wide window, in design points.
constexpr double maximumCardWidth = 440;

// Adds the backdrop and the card to the popup, then the card's own views in order; Escape then
// acts as a tap on the backdrop.
void addViews(ui::View* popup, ui::Button* backdrop, ui::View* card, std::initializer_list<QWidget*> cardViews);
// Escape on the popup's window acts as a tap on the backdrop while the popup shows.
void closeOnEscape(QWidget* popup, ui::Button* backdrop);
// Return in the popup's one text field acts as a click on its confirm button (Shift+Return still
// types a line break in a text view). The host focuses the field when it shows the popup.
void confirmOnReturn(ui::TextField* field, ui::Button* confirm);
void confirmOnReturn(ui::TextView* text, ui::Button* confirm);
// The card `inset` in from the popup's sides and centred, never wider than maximumCardWidth.
void layoutCardWidth(ui::View* popup, ui::View* card, double inset);
// Fills the popup with the backdrop, centres the card and stacks the title over the subtitle.
void layoutCard(ui::View* popup, ui::Button* backdrop, ui::View* card, ui::Label* title, ui::Label* subtitle);
// Two buttons side by side at the foot of the card, below `above`.
void layoutButtonPair(ui::View* card, QWidget* above, ui::Button* leading, ui::Button* trailing);

// Runs action on the main queue on each (throttled) tap of the button.
void onTap(ui::Button* button, rx::DisposeBag& disposeBag, std::function<void()> action);

}  // namespace popupcard
