#pragma once

#include <functional>

class QObject;
class QWidget;

namespace ui {

// A layer over a screen (a popup, a sheet) holds the keyboard focus while it shows, so that keys
// typed and Return reach it rather than a field under it. Each time the layer is shown the focus
// moves to what `target` names (its default button or its text field), and the widget that held
// the focus before is remembered; when the layer is hidden, or handFocusBack is called for it,
// that widget gets the focus back if it is still shown and enabled. A layer shown again only
// because its screen came back keeps the focus where it is.
//
// While layers hold the focus in a window, the one shown last keeps every key that moves or uses
// the focus (Tab, the arrows, Space, Return): Tab and Shift+Tab go round its own controls, and so
// do the arrows from a button; such a key meant for anything under the layer goes no further and
// puts the focus back in the layer, and nothing under it takes the focus by Tab or an arrow.
void holdFocusWhileShown(QWidget* layer, std::function<QWidget*()> target);

// What a layer gives the focus back to: whatever had it, or only a place to type (a button may
// have had the focus only because the window handed it the first one on opening, and a layer
// that comes and goes over whole screens gives none back to it).
enum class FocusBack { anyControl, textFieldsOnly };
void holdFocusWhileShown(QWidget* layer, std::function<QWidget*()> target, FocusBack back);

// For a layer that goes away without being hidden (deleted, or dismissed with its screen): hands
// the focus back now, as hiding it would.
void handFocusBack(QWidget* layer);

// For a layer that holds the focus: what gets it back when the layer goes, instead of what had it
// before the layer showed.
void giveFocusBackTo(QWidget* layer, QWidget* widget);

// Whether a layer holds the focus in `window` now.
bool isLayerShown(const QWidget* window);

// Runs `then` once no layer holds the focus in `window`: at once when none does, else soon after
// the last one has gone (a layer shown meanwhile is waited out too). Dropped when `context` or
// the window is deleted first.
void whenNoLayerShown(QWidget* window, QObject* context, std::function<void()> then);

}  // namespace ui
