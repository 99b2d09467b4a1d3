#pragma once

class QAbstractScrollArea;
class QKeyEvent;

namespace ui {

// Gives a scrolling list the keys of a desktop list. While it has the focus (a click in it or
// Tab gives it), PageUp, PageDown, Space and Shift+Space move it by a page, Home and End take it
// to its ends, and the arrow keys move it a step; a ring shows a focus the keys gave it, and a
// thin indicator shows where a list that runs down is while it moves, when the list shows no
// scroll bar of its own.
void enableKeyScrolling(QAbstractScrollArea* area);

// Moves the area as PageUp, PageDown, Home or End (without Shift, Ctrl or Alt) or Space (Shift:
// back) ask; false for any other key. For a screen that holds the keys itself but has one list they page.
bool scrollByKey(QAbstractScrollArea* area, const QKeyEvent* key);

}  // namespace ui
