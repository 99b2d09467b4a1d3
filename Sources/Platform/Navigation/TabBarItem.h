#pragma once

#include "Widgets/IconRegistry.h"

#include <QString>

namespace nav {

// What a tab shows: a title and an image for each state, either a named image asset or a
// symbol at a point size and weight.
struct TabBarItem {
    struct Image {
        QString name;
        bool symbol = false;
        double pointSize = 24;
        ui::SymbolWeight weight = ui::SymbolWeight::medium;
    };
    QString title;
    Image image;
    Image selectedImage;
};

}  // namespace nav
