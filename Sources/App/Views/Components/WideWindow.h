#pragma once

#include "Widgets/CollectionView.h"

#include <QWidget>

// How screens drawn for a phone keep their shape in a window much wider than one: their content
// sits in a centred column, and two-column grids stay two columns whatever their width.
namespace widewindow {

// The widest a screen's content column grows, in design points.
constexpr double maximumColumnWidth = 600;

// The view spans the container's width, centred, but grows no wider than the column.
void layoutColumn(QWidget* view, QWidget* container);
// The grid's items take half of what its insets and spacing leave, whenever its width changes.
void keepTwoColumns(ui::CollectionView* grid);

}  // namespace widewindow
