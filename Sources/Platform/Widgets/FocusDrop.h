#pragma once

#include <QApplication>
#include <QWidget>

namespace ui {

// Drops the focus when it lies in `leaving`. Hiding a widget that holds the focus hands it on as
// a Tab press does, and whatever control comes next would then draw a keyboard focus ring that
// nobody asked for: a screen that leaves lets go of the focus first.
inline void dropFocusWithin(QWidget* leaving) {
    QWidget* focused = QApplication::focusWidget();
    if (leaving && focused && (focused == leaving || leaving->isAncestorOf(focused))) focused->clearFocus();
}

}  // namespace ui
