/*
 * Swaps the root in the dismissal's completion, only if newRoot still lives then; a null
 * presenting does nothing.
 */
#include "DismissAndReplaceRoot.h"

#include "Navigation/ViewController.h"

#include <QPointer>

void dismissAndReplaceRoot(nav::ViewController* presenting, nav::ViewController* newRoot) {
    if (!presenting) return;
    QPointer<nav::ViewController> root(newRoot);
    presenting->dismiss(false, [root] {
        QWidget* window = nav::keyWindow();
        if (window && root) nav::setRootViewController(window, root);
    });
}
