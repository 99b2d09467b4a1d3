#pragma once

#include "Widgets/CollectionView.h"
#include "Widgets/Screen.h"

#include <QWidget>

// How screens drawn for a phone keep their shape in a window much wider than one: their content
// sits in a centred column, and two-column grids stay two columns whatever their width.
namespace widewindow {

// The widest a screen's content column grows, in window pixels (not scaled: a screen built in a
// narrow window and one built in a wide window share one column when the window is wide).
constexpr double maximumColumnWidth = ui::Screen::columnWidth;

// The view spans the container's width less `inset` on each side, centred, but grows no wider
// than the column less the same insets.
void layoutColumn(QWidget* view, QWidget* container, double inset = 0);
// The grid's items take half of what its insets and spacing leave, whenever its width changes.
void keepTwoColumns(ui::CollectionView* grid);

}  // namespace widewindow
