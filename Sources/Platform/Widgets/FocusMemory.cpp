/*
 * Keeps, per screen, a weak pointer to the input-method widget that held the focus inside it, so
 * restore can focus it again. Each remember replaces or drops the entry, and each restore consumes
 * it.
 */
#include "FocusMemory.h"

#include <QApplication>

namespace ui {

void FocusMemory::remember(QWidget* screen) {
    QWidget* focused = QApplication::focusWidget();
    if (focused && screen->isAncestorOf(focused) && focused->testAttribute(Qt::WA_InputMethodEnabled))
        fields[screen] = focused;
    else fields.erase(screen);
}

void FocusMemory::restore(QWidget* screen) {
    auto found = fields.find(screen);
    if (found == fields.end()) return;
    QPointer<QWidget> field = found->second;
    fields.erase(found);
    // The entry is already gone, so a field that was deleted, moved out of the screen or beaten by
    // a newer focus is not tried again.
    if (QApplication::focusWidget() || !field || !screen->isAncestorOf(field)) return;
    if (field->isVisible() && field->isEnabled()) field->setFocus(Qt::OtherFocusReason);
}

}  // namespace ui
