/*
 * Reuse swaps in a fresh dispose bag; the old one is destroyed.
 */
#include "BaseTableViewCell.h"

BaseTableViewCell::BaseTableViewCell(QWidget* parent) : ui::TableViewCell(parent) {}

void BaseTableViewCell::prepareForReuse() {
    ui::TableViewCell::prepareForReuse();
    bag = std::make_unique<rx::DisposeBag>();
}
