#include "TableViewCell.h"

#include <QPainter>

namespace ui {

TableViewCell::TableViewCell(QWidget* parent) : View(parent) {}

QString TableViewCell::reuseIdentifier() const { return property("ui.reuseIdentifier").toString(); }

void TableViewCell::setSelected(bool value) {
    selected = value;
    update();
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
