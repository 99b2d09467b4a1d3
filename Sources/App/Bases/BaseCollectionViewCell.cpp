/*
 * Reuse swaps in a fresh dispose bag, destroying the old one with the previous item's
 * subscriptions.
 */
#include "BaseCollectionViewCell.h"

BaseCollectionViewCell::BaseCollectionViewCell(QWidget* parent) : ui::CollectionViewCell(parent) {}

void BaseCollectionViewCell::prepareForReuse() {
    ui::CollectionViewCell::prepareForReuse();
    bag = std::make_unique<rx::DisposeBag>();
}
