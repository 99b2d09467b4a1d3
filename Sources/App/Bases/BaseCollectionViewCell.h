#pragma once

#include "Reactive/Rx.h"
#include "Widgets/TableViewCell.h"

#include <memory>

// A collection cell with a dispose bag emptied on reuse.
class BaseCollectionViewCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    explicit BaseCollectionViewCell(QWidget* parent = nullptr);
    void prepareForReuse() override;

    rx::DisposeBag& disposeBag() { return *bag; }

private:
    std::unique_ptr<rx::DisposeBag> bag = std::make_unique<rx::DisposeBag>();
};
