#pragma once

#include <QString>

namespace ui {
class Button;
class TextView;
}  // namespace ui

// The chat input bar's text style: placeholder in the placeholder colour, primary text on a
// clear background, appFont 15, no insets or padding, growing from 50 to 140 with its text.
void applyChatInputStyle(ui::TextView* textView, const QString& placeholder);

// A send button's picture: "icon_send_enable" when enabled, else "icon_send_disable", fitted
// into the button keeping its aspect.
void setSendButtonImage(ui::Button* button, bool enabled);
