/*
 * Gives a reusable table cell its selection state and size. While selected it paints a rounded
 * highlight over the view's own painting. It takes its height from constraint layout when any
 * child widget has constraints, and from its size hint otherwise.
 */
#include "TableViewCell.h"

#include "Layout/ConstraintLayout.h"

#include <QPainter>

namespace ui {

TableViewCell::TableViewCell(QWidget* parent) : View(parent) {}

QString TableViewCell::reuseIdentifier() const { return property("ui.reuseIdentifier").toString(); }

void TableViewCell::setSelected(bool value) {
    selected = value;
    update();
}

int TableViewCell::heightForWidth(int width) const {
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // The first constrained child is enough: the fitting size is then computed for the whole
        // cell at that width, not for the child.
        if (widget && !constraints(widget).empty())
            return layoutFittingSize(const_cast<TableViewCell*>(this), width).height();
    }
    return sizeHint().height();
}

void TableViewCell::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    if (selected && selectedColor.isValid()) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(selectedColor);
        p.drawRoundedRect(rect(), cornerRadius(), cornerRadius());
    }
}

}  // namespace ui
