#pragma once

#include <QString>

namespace ui {
class TextView;
}

// The look of the editors' multi-line inputs: the placeholder, 40 to 70 high, black text on the
// surface colour in a box with corners of 10, 14-point regular text inset 8 top and bottom and 7
// at the sides, no scroll indicator (lengths scaled).
void applyFormInputStyle(ui::TextView* textView, const QString& placeholder);
