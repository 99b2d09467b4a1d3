#include "DesignScale.h"

#include "Widgets/Screen.h"

#include <algorithm>

// Sizes follow a narrower window down, but a wider one never blows them up: on a desktop window
// the design's points are the right size, and wide layouts keep their widths in bounds instead.
double designScale() { return std::min(ui::Screen::shared().designScale(), maximumDesignScale); }
