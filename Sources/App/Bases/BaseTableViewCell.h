#pragma once

#include "Reactive/Rx.h"
#include "Widgets/TableViewCell.h"

#include <memory>

// A table cell with a dispose bag that is emptied each time the cell is reused, so bindings made
// for one row never fire for the next.
class BaseTableViewCell : public ui::TableViewCell {
    Q_OBJECT
public:
    explicit BaseTableViewCell(QWidget* parent = nullptr);
    void prepareForReuse() override;

    rx::DisposeBag& disposeBag() { return *bag; }

private:
    std::unique_ptr<rx::DisposeBag> bag = std::make_unique<rx::DisposeBag>();
};
