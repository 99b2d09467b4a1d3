#include "DesignScale.h"

#include "Widgets/Screen.h"

double designScale() { return ui::Screen::shared().designScale(); }
