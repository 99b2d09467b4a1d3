#pragma once

#include <QMetaType>

namespace ui {

struct IndexPath {
    int section = 0;
    int row = 0;  // the item, in a collection view
    bool operator==(const IndexPath&) const = default;
    bool isValid() const { return section >= 0 && row >= 0; }
};

enum class ScrollPosition { top, middle, bottom };

}  // namespace ui
