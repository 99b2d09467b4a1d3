#pragma once

#include "View.h"

#include <QPointer>
#include <QRectF>

#include <functional>

namespace ui {

class NavigationController;
class TabBarController;

// pageSheet: a card rising from the bottom over a dimmed window (preferredContentSize's height,
// or most of the window), closed by a tap on the dimmed part.
enum class PresentationStyle { fullScreen, overFullScreen, popover, pageSheet };
enum class ArrowDirection { none = 0, up = 1, down = 2, left = 4, right = 8, any = 15 };

// Where a popover points: a view (or a rectangle in the presenting screen) and which way its
// arrow may point.
struct PopoverAnchor {
    QPointer<QWidget> sourceView;
    QRectF sourceRect;  // in sourceView's coordinates; empty: the whole view
    int permittedArrowDirections = int(ArrowDirection::any);
    QColor backgroundColor = QColor(255, 255, 255);
    bool showsArrow = true;
};

struct TabBarItem {
    QString title;
    QString image;          // a named image, or a symbol when imageIsSymbol
    QString selectedImage;
    bool imageIsSymbol = false;
};

// A screen: a view with appearance callbacks that can be pushed on a navigation stack, shown
// as a tab, or presented over the window (full screen or as a popover). viewDidLoad runs once,
// right before the first appearance; containers pass their own appearance on to the screen
// they show, so a screen appears only while its container is on screen.
class ViewController : public View {
    Q_OBJECT
public:
    explicit ViewController(QWidget* parent = nullptr);

    // Runs viewDidLoad the first time it is asked.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return loaded; }
    // Between the start of an appearance and the end of a disappearance.
    bool isOnScreen() const { return onScreen; }

    // The appearance sequence containers run (loading the view first when needed).
    void beginAppearance(bool animated);
    void endAppearance(bool animated);
    void beginDisappearance(bool animated);
    void endDisappearance(bool animated);

    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;

    // Presents a screen over the whole window (or as a popover when its style says so). The
    // presented screen is owned by the presentation and deleted when dismissed.
    void present(ViewController* controller, bool animated, std::function<void()> completion = {});
    // Dismisses the screen this one presented, or this one when it was presented itself.
    void dismiss(bool animated, std::function<void()> completion = {});
    ViewController* presentedViewController() const { return presented; }
    ViewController* presentingViewController() const { return presenting; }

    PresentationStyle modalPresentationStyle = PresentationStyle::fullScreen;
    QSizeF preferredContentSize;
    PopoverAnchor popover;
    // Asked when the user taps outside a popover or a sheet; false keeps it open.
    std::function<bool()> popoverShouldDismiss;
    std::function<void()> popoverDidDismiss;

    bool hidesBottomBarWhenPushed = false;
    TabBarItem tabBarItem;

    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}

private:
    friend class Presentation;
    bool loaded = false;
    bool onScreen = false;
    QPointer<ViewController> presented;
    QPointer<ViewController> presenting;
    QPointer<QWidget> presentationContainer;
};

// The screen installed as a window's root, and installing one (the old root is released; the
// new one appears).
ViewController* rootViewController(QWidget* window);
void setRootViewController(QWidget* window, ViewController* controller);
// The window the app treats as its key window (the main window, else the active one).
QWidget* keyWindow();

// Tags a view for the shared-element transition: on a push, a view of the old screen and a
// view of the new one with the same id morph into each other.
void setHeroId(QWidget* view, const QString& id);
QString heroId(const QWidget* view);

}  // namespace ui
