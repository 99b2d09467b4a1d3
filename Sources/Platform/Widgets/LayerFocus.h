#pragma once

#include <functional>

class QWidget;

namespace ui {

// A layer over a screen (a popup, a sheet) holds the keyboard focus while it shows, so that keys
// typed and Return reach it rather than a field under it. Each time the layer is shown the focus
// moves to what `target` names (its default button or its text field), and the widget that held
// the focus before is remembered; when the layer is hidden, or handFocusBack is called for it,
// that widget gets the focus back if it is still shown and enabled. A layer shown again only
// because its screen came back keeps the focus where it is. While a layer holds the focus, Tab and
// Shift+Tab go round its own controls and never reach what lies under it.
void holdFocusWhileShown(QWidget* layer, std::function<QWidget*()> target);

// For a layer that goes away without being hidden (deleted, or dismissed with its screen): hands
// the focus back now, as hiding it would.
void handFocusBack(QWidget* layer);

}  // namespace ui
