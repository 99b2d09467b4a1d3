#pragma once

class QWidget;

namespace ui {

// Whether `view` belongs to a screen that is going away for good: one taken off its navigation
// stack or dismissed (or a screen inside one), which is still there only while its way out runs.
bool isOnLeavingScreen(const QWidget* view);

}  // namespace ui
