#include "DismissAndReplaceRoot.h"

#include "Widgets/ViewController.h"

#include <QPointer>

void dismissAndReplaceRoot(ui::ViewController* presenting, ui::ViewController* newRoot) {
    if (!presenting) return;
    QPointer<ui::ViewController> root(newRoot);
    presenting->dismiss(false, [root] {
        QWidget* window = ui::keyWindow();
        if (window && root) ui::setRootViewController(window, root);
    });
}
