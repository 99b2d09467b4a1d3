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
    // A toast whose time runs only while a person can see it: while it is on screen and nothing
    // else in its window lies over it (a question or an ad over the whole window, another screen
    // on top). It goes once it has been in view for `seconds` in all.
    static QWidget* showUntilSeen(QWidget* view, const QString& message, double seconds);
    // Whether the widget is shown and nothing stacked above it in its window overlaps it.
    static bool isInView(const QWidget* widget);
};

}  // namespace ui
