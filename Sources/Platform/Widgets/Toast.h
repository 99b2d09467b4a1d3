#pragma once

#include <QString>

class QWidget;

namespace ui {

// A short message in a dark rounded pill at the centre of a view, gone after the duration
// (on the main scheduler, so tests move it with virtual time).
class Toast {
public:
    static constexpr double defaultDuration = 0.5;
    // Returns the toast widget (a child of view) for inspection; it deletes itself when done.
    static QWidget* show(QWidget* view, const QString& message, double seconds = defaultDuration);
};

}  // namespace ui
