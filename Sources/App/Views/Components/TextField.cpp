/*
 * Applies padding's 5-point left and right insets when the field is constructed.
 */
#include "TextField.h"

TextField::TextField(QWidget* parent) : ui::TextField(parent) { setInsets(padding); }
