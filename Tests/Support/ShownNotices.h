#pragma once

#include "Widgets/Label.h"

#include <QStringList>
#include <QWidget>

// The texts of the toasts shown in a view.
inline QStringList shownNotices(QWidget* view) {
    QStringList texts;
    for (auto* toast : view->findChildren<QWidget*>(QStringLiteral("ui.toast"))) {
        if (!toast->isVisible()) continue;
        for (auto* label : toast->findChildren<ui::Label*>()) texts << label->text();
    }
    return texts;
}
