/*
 * Keeps one process-wide Screen that the first Window registers itself with; that window's resize
 * events call windowResized(), which publishes the width and the size through their relays only
 * when they differ from the last values sent. Window owns a single root view kept at its full
 * size, and runs the appear and disappear calls when that root is a screen being swapped in or
 * out. The font helpers set the application-wide font's family list.
 */
#include "Screen.h"

#include "ViewController.h"

#include <QApplication>
#include <QFont>
#include <QResizeEvent>

namespace ui {

Screen& Screen::shared() {
    static Screen screen;
    return screen;
}

void Screen::setMainWindow(QWidget* value) {
    window = value;
    if (window) windowResized();
}

double Screen::width() const {
    // A forced width wins; 0 means follow the window, and a window not yet laid out (width 0)
    // gives the design width of 393.
    if (forcedWidth > 0) return forcedWidth;
    if (window && window->width() > 0) return window->width();
    return designWidth;
}

QSizeF Screen::size() const {
    const double height = window && window->height() > 0 ? window->height() : designHeight;
    return QSizeF(width(), height);
}

void Screen::overrideWidth(double value) {
    forcedWidth = value;
    windowResized();
}

void Screen::windowResized() {
    const double now = width();
    // Width and size are compared separately, so a resize from 393×852 to 393×900 publishes on
    // sizeRelay only, not on widthRelay.
    if (now != lastWidth) {
        lastWidth = now;
        widthChanges.accept(now);
    }
    const QSizeF shape = size();
    if (shape == lastSize) return;
    lastSize = shape;
    sizeChanges.accept(shape);
}

Window::Window(QWidget* parent) : QWidget(parent) {
    resize(int(Screen::designWidth), int(Screen::designHeight));
    setMinimumSize(320, 480);
    // Only the first Window becomes the main one; later windows never replace it.
    if (!Screen::shared().mainWindow()) Screen::shared().setMainWindow(this);
}

void Window::setRootView(QWidget* view) {
    if (root && root != view) {
        // An outgoing root that is a visible screen gets its disappearance calls before it is
        // deleted later.
        if (auto* old = qobject_cast<ViewController*>(root); old && old->isOnScreen()) {
            old->beginDisappearance(false);
            old->endDisappearance(false);
        }
        root->deleteLater();
    }
    const bool changed = root != view;
    root = view;
    if (!root) return;
    root->setParent(this);
    root->setGeometry(rect());
    root->show();
    // A screen made the root appears (once, however often it is set).
    if (auto* screen = qobject_cast<ViewController*>(root); screen && changed && !screen->isOnScreen()) {
        screen->beginAppearance(false);
        screen->endAppearance(false);
    }
}

void Window::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (root) root->setGeometry(rect());
    // Only the main window drives Screen, so resizing any other Window leaves the published
    // metrics alone.
    if (Screen::shared().mainWindow() == this) Screen::shared().windowResized();
}

QStringList fallbackFamilies() { return {QStringLiteral("Roboto"), QStringLiteral("Noto Color Emoji")}; }

void installFontFallback() {
    QFont font = QApplication::font();
    font.setFamilies(fallbackFamilies());
    QApplication::setFont(font);
}

}  // namespace ui
