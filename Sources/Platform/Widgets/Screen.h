#pragma once

#include "Reactive/Rx.h"

#include <QPointer>
#include <QWidget>

namespace ui {

// The main window's metrics. Every design size is a value for a 393-point-wide screen; the
// scale follows the width of the main window. widthRelay() publishes each width change and
// sizeRelay() each change of width or height, so that views can lay themselves out again.
class Screen {
public:
    static constexpr double designWidth = 393.0;
    static constexpr double designHeight = 852.0;
    // In a window much wider than a phone, screens and sheets keep their content to a centred
    // column this many pixels wide at most: the same for every one of them, whatever width
    // they were built at.
    static constexpr double columnWidth = 600.0;

    static Screen& shared();

    // The main window (the first phone window made), or null before there is one.
    QWidget* mainWindow() const { return window; }
    void setMainWindow(QWidget* window);
    double width() const;
    double designScale() const { return width() / designWidth; }
    // The main window's size now (the design size before there is a window).
    QSizeF size() const;
    // For tests and tools: pretend the screen is this wide (0 = follow the window again).
    void overrideWidth(double width);
    rx::BehaviorRelay<double>& widthRelay() { return widthChanges; }
    rx::BehaviorRelay<QSizeF>& sizeRelay() { return sizeChanges; }

    void windowResized();

private:
    Screen() = default;
    QPointer<QWidget> window;
    double forcedWidth = 0;
    double lastWidth = designWidth;
    rx::BehaviorRelay<double> widthChanges{designWidth};
    QSizeF lastSize{designWidth, designHeight};
    rx::BehaviorRelay<QSizeF> sizeChanges{QSizeF(designWidth, designHeight)};
};

// The phone-shaped top-level window: 393 × 852 by default, resizable. It holds one root view
// that fills it and keeps Screen's width current.
class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    void setRootView(QWidget* root);
    QWidget* rootView() const { return root; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* root = nullptr;
};

// Font families for the application: the given face first, then colour emoji so that emoji
// never fall back to a monochrome font.
void installFontFallback();
QStringList fallbackFamilies();

}  // namespace ui
