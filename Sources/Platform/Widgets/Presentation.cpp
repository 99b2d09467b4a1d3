/*
 * Shows a screen over its window in one of three ways: as a popover bubble by an anchor, as a
 * bottom sheet over a dimmed window, or as a full-window screen that slides up. Each one lives in
 * its own PresentationLayer, a child of the window. present links presenter and presented both
 * ways, reparents the screen into the layer, makes the screen hold the keys and gives the layer
 * its Escape action. It calls beginAppearance before any animation and endAppearance after it.
 * dismiss undoes the links, hands the focus back, animates out and then deletes the layer. Presses
 * on the layer outside the screen go into that dismiss path.
 */
#include "Presentation.h"

#include "EscapeKey.h"
#include "FocusDrop.h"
#include "LayerFocus.h"
#include "Screen.h"
#include "Layout/ConstraintLayout.h"
#include "ViewController.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>

namespace ui {

namespace {

// arrowHeight is also the strip that the bubble reserves on its arrow side, and screenMargin is
// how close a bubble may come to the window's edge.
constexpr double arrowWidth = 18;
constexpr double arrowHeight = 9;
constexpr double bubbleRadius = 13;
constexpr double screenMargin = 8;

// Painted as alpha int(0.32*255) = 81.
constexpr double sheetDimAlpha = 0.32;

// Where a sheet sits in its layer: at the bottom, centred, as wide as the screens' column at most.
QRect sheetGeometry(const QWidget* layer, const ViewController* controller) {
    const int width = std::min(layer->width(), int(Screen::columnWidth));
    // A preferred height of 0 or less means 86% of the layer: a layer 800 high gives 688, inside
    // the clamp [120, 776], so y is 112. A layer 100 high still gets 120, reaching above its top.
    const double wanted = controller->preferredContentSize.height() > 0 ? controller->preferredContentSize.height()
                                                                         : layer->height() * 0.86;
    const int height = int(std::clamp(wanted, 120.0, std::max(120.0, layer->height() - 24.0)));
    return QRect((layer->width() - width) / 2, layer->height() - height, width, height);
}

// The full-window layer a presented screen lives in; taps outside a popover or a sheet land here.
class PresentationLayer : public QWidget {
public:
    // The filter on the window is how the layer follows the window's size.
    explicit PresentationLayer(QWidget* window) : QWidget(window) {
        setGeometry(window->rect());
        window->installEventFilter(this);
    }
    std::function<void()> tappedOutside;
    std::function<void()> placePopover;  // puts a popover's bubble by its anchor again
    double dim = 0;  // the alpha of the black over the window (sheets)

protected:
    void resizeEvent(QResizeEvent*) override {
        // A full-screen presentation follows the window's size; a sheet keeps to the bottom; a
        // popover stays by its anchor, which the window's new layout may have moved.
        for (QObject* child : children())
            if (auto* screen = qobject_cast<ViewController*>(child))
                screen->setGeometry(screen->modalPresentationStyle == PresentationStyle::pageSheet ? sheetGeometry(this, screen) : rect());
        // Deferred to the next turn of the event loop so the window's layout has run first; the
        // singleShot's context drops the call if the layer is gone.
        if (placePopover) QTimer::singleShot(0, this, [this] {
            if (placePopover) placePopover();
        });
    }
    void paintEvent(QPaintEvent*) override {
        // Popovers and full-window screens never set dim, so for them the layer paints nothing.
        if (dim <= 0) return;
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, int(dim * 255)));
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returns false so the window still handles its own resize.
        if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
    void mousePressEvent(QMouseEvent* event) override {
        // Accepted so the press never reaches the window underneath.
        event->accept();
        // A press on a sheet that none of its views took is still inside the sheet.
        for (QObject* child : children())
            if (auto* screen = qobject_cast<ViewController*>(child))
                if (screen->modalPresentationStyle == PresentationStyle::pageSheet && screen->geometry().contains(event->position().toPoint()))
                    return;
        if (tappedOutside) tappedOutside();
    }
};

// The popover's bubble: a rounded card with an arrow toward the anchor.
class PopoverBubble : public View {
public:
    using View::View;
    ArrowDirection arrow = ArrowDirection::none;
    double arrowOffset = 0;  // along the edge, from the bubble's left (or top)
    QColor fill = Qt::white;

    // Reserves arrowHeight pixels on the arrow's side for the tip; with no arrow the card fills
    // the whole bubble.
    QMargins contentMargins() const {
        const int a = int(arrowHeight);
        switch (arrow) {
            case ArrowDirection::up: return {0, a, 0, 0};
            case ArrowDirection::down: return {0, 0, 0, a};
            case ArrowDirection::left: return {a, 0, 0, 0};
            case ArrowDirection::right: return {0, 0, a, 0};
            default: return {};
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).marginsRemoved(QMarginsF(contentMargins()));
        QPainterPath path;
        path.addRoundedRect(card, bubbleRadius, bubbleRadius);
        QPainterPath tip;
        // The tip reaches one pixel into the card and is one pixel taller, so the united path has
        // no seam.
        const double h = arrowHeight + 1, w = arrowWidth / 2;
        switch (arrow) {
            case ArrowDirection::up:
                tip.moveTo(arrowOffset - w, card.top() + 1);
                tip.lineTo(arrowOffset, card.top() - h + 1);
                tip.lineTo(arrowOffset + w, card.top() + 1);
                break;
            case ArrowDirection::down:
                tip.moveTo(arrowOffset - w, card.bottom() - 1);
                tip.lineTo(arrowOffset, card.bottom() + h - 1);
                tip.lineTo(arrowOffset + w, card.bottom() - 1);
                break;
            case ArrowDirection::left:
                tip.moveTo(card.left() + 1, arrowOffset - w);
                tip.lineTo(card.left() - h + 1, arrowOffset);
                tip.lineTo(card.left() + 1, arrowOffset + w);
                break;
            case ArrowDirection::right:
                tip.moveTo(card.right() - 1, arrowOffset - w);
                tip.lineTo(card.right() + h - 1, arrowOffset);
                tip.lineTo(card.right() - 1, arrowOffset + w);
                break;
            default: break;
        }
        tip.closeSubpath();
        // The union fills card and tip as one shape without an edge between them.
        p.fillPath(path.united(tip), fill);
    }
};

QWidget* topWindow(QWidget* from) { return from ? from->window() : nullptr; }

// A presented screen holds the keys while it shows: the focus goes to the screen itself when it
// takes the focus (a picker that reads keys), else to its first control, and back to the field
// that had it once the screen is dismissed.
void holdFocusWhilePresented(QWidget* layer, ViewController* controller) {
    QPointer<ViewController> guard(controller);
    holdFocusWhileShown(layer, [layer, guard]() -> QWidget* {
        // The screen itself takes the focus if it can; otherwise the walk follows the focus chain
        // from the layer and stops once it comes back round to the layer.
        if (guard && guard->isVisible() && guard->isEnabled() && guard->focusPolicy() != Qt::NoFocus) return guard;
        for (QWidget* w = layer->nextInFocusChain(); w && w != layer; w = w->nextInFocusChain())
            if (layer->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) return w;
        return nullptr;
    }, FocusBack::textFieldsOnly);
}

// Puts the bubble by its anchor inside the layer (the window's whole area): below it, or above
// where there is room only there; never past the window's margins.
void placeBubble(QWidget* layer, PopoverBubble* bubble, const ViewController* controller, const ViewController* presenter,
                 const QSizeF& size) {
    QWidget* window = layer->parentWidget();
    // The anchor in window coordinates.
    QRectF anchor;
    // An empty sourceRect anchors to the whole source view. Without a sourceView, sourceRect is
    // read in the presenter's coordinates, and with neither the anchor is an empty rect at the
    // window's origin.
    if (QWidget* source = controller->popover.sourceView) {
        const QRectF local = controller->popover.sourceRect.isEmpty() ? QRectF(source->rect()) : controller->popover.sourceRect;
        anchor = QRectF(source->mapTo(window, local.topLeft().toPoint()), local.size());
    } else if (presenter) {
        anchor = QRectF(presenter->mapTo(window, controller->popover.sourceRect.topLeft().toPoint()),
                        controller->popover.sourceRect.size());
    }
    const int allowed = controller->popover.permittedArrowDirections;
    const double roomAbove = anchor.top() - screenMargin;
    const double roomBelow = window->height() - anchor.bottom() - screenMargin;
    ArrowDirection arrow = ArrowDirection::up;  // the bubble below the anchor
    // A down arrow (bubble above the anchor) is taken when it is allowed and the bubble plus arrow
    // fit above, or when up is not allowed.
    if ((allowed & int(ArrowDirection::down)) && (roomAbove >= size.height() + arrowHeight || !(allowed & int(ArrowDirection::up))))
        arrow = ArrowDirection::down;
    // Left and right are never chosen here: with neither up nor down allowed, the bubble goes
    // below.
    if (!(allowed & (int(ArrowDirection::up) | int(ArrowDirection::down)))) arrow = ArrowDirection::up;
    // Window 600, anchor 100 to 130, bubble 200 high: it needs 209, roomAbove is 92 and roomBelow
    // 462, so the bubble stays below.
    if (arrow == ArrowDirection::up && roomBelow < size.height() + arrowHeight && roomAbove > roomBelow &&
        (allowed & int(ArrowDirection::down)))
        arrow = ArrowDirection::down;
    // Without an arrow the direction still decides above or below, but no margin is reserved.
    bubble->arrow = controller->popover.showsArrow ? arrow : ArrowDirection::none;
    const QMargins margins = bubble->contentMargins();
    const QSizeF outer = size.grownBy(QMarginsF(margins));
    // Centred on the anchor, then kept within the margins; the max keeps a bubble wider than the
    // window at the left margin instead of inverting the clamp.
    double x = std::clamp(anchor.center().x() - outer.width() / 2, screenMargin,
                          std::max(screenMargin, window->width() - screenMargin - outer.width()));
    const double gap = controller->popover.showsArrow ? 0 : 4;
    double y = arrow == ArrowDirection::down ? anchor.top() - outer.height() - gap : anchor.bottom() + gap;
    y = std::clamp(y, screenMargin, std::max(screenMargin, window->height() - screenMargin - outer.height()));
    // Keeps the arrow off the rounded corners, between 22 and width-22: with x at 8 and an anchor
    // centred at 20, the offset 12 becomes 22.
    bubble->arrowOffset = std::clamp(anchor.center().x() - x, bubbleRadius + arrowWidth / 2, outer.width() - bubbleRadius - arrowWidth / 2);
    bubble->setGeometry(QRectF(QPointF(x, y), outer).toRect());
    bubble->update();
}

}  // namespace

void Presentation::present(ViewController* presenter, ViewController* controller, bool animated, std::function<void()> completion) {
    // A presenter that is null or outside any window, or a null controller, presents nothing.
    QWidget* window = topWindow(presenter);
    if (!window || !controller) return;
    // Present from the top-most presented screen, as a phone does.
    while (presenter->presentedViewController()) presenter = presenter->presentedViewController();

    auto* layer = new PresentationLayer(window);
    layer->setObjectName(QStringLiteral("ui.presentation"));
    // These back-links are what dismiss follows, and what the loop above follows for later
    // presentations.
    controller->presenting = presenter;
    controller->presentationContainer = layer;
    presenter->presented = controller;
    QPointer<ViewController> guard(controller);

    if (controller->modalPresentationStyle == PresentationStyle::popover) {
        auto* bubble = new PopoverBubble(layer);
        bubble->setShadow(QColor(0, 0, 0, 45), 12, QPointF(0, 4));
        bubble->fill = controller->popover.backgroundColor;
        QSizeF size = controller->preferredContentSize;
        // The bubble's content size is preferredContentSize, or the screen's sizeHint when that is
        // empty.
        if (size.isEmpty()) size = controller->sizeHint();
        placeBubble(layer, bubble, controller, presenter, size);
        const QMargins margins = bubble->contentMargins();

        auto* clip = new View(bubble);
        clip->setCornerRadius(bubbleRadius);
        clip->setClipsToBounds(true);
        // The clip sits inside the card area, past the arrow strip, and rounds the screen's
        // corners to the bubble's.
        clip->setGeometry(QRect(QPoint(margins.left(), margins.top()), size.toSize()));
        controller->setParent(clip);
        controller->setGeometry(clip->rect());
        QPointer<ViewController> from(presenter);
        // layer, bubble and clip are children of the layer and go with it; only the screen and the
        // presenter need guards.
        layer->placePopover = [layer, bubble, clip, guard, from, size] {
            if (!guard) return;
            // The anchor's place after the window's new layout.
            layoutIfNeeded(layer->parentWidget());
            placeBubble(layer, bubble, guard, from, size);
            const QMargins now = bubble->contentMargins();
            clip->move(now.left(), now.top());
        };
        // The screen's popoverShouldDismiss may veto; otherwise its popoverDidDismiss becomes
        // dismiss's completion.
        layer->tappedOutside = [guard] {
            if (!guard) return;
            if (guard->popoverShouldDismiss && !guard->popoverShouldDismiss()) return;
            auto didDismiss = guard->popoverDidDismiss;
            Presentation::dismiss(guard, true, didDismiss);
        };
        // Escape takes the same path as a tap outside, veto included.
        setEscapeAction(layer, layer->tappedOutside);
        controller->beginAppearance(animated);
        holdFocusWhilePresented(layer, controller);
        controller->show();
        layer->show();
        layer->raise();
        // A 200 ms fade owned by the bubble; the appearance ends and the completion runs only once
        // the fade has finished.
        if (animated) {
            bubble->setAlpha(0.0);
            auto* fade = new QVariantAnimation(bubble);
            fade->setStartValue(0.0);
            fade->setEndValue(1.0);
            fade->setDuration(200);
            QObject::connect(fade, &QVariantAnimation::valueChanged, bubble, [bubble](const QVariant& v) { bubble->setAlpha(v.toDouble()); });
            QObject::connect(fade, &QVariantAnimation::finished, bubble, [guard, completion, animated] {
                if (guard) guard->endAppearance(animated);
                if (completion) completion();
            });
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            controller->endAppearance(false);
            if (completion) completion();
        }
        return;
    }

    if (controller->modalPresentationStyle == PresentationStyle::pageSheet) {
        controller->setParent(layer);
        const QRect sheet = sheetGeometry(layer, controller);
        controller->setGeometry(sheet);
        // A sheet uses the same veto and completion hooks as a popover.
        layer->tappedOutside = [guard] {
            if (!guard) return;
            if (guard->popoverShouldDismiss && !guard->popoverShouldDismiss()) return;
            auto didDismiss = guard->popoverDidDismiss;
            Presentation::dismiss(guard, true, didDismiss);
        };
        setEscapeAction(layer, layer->tappedOutside);
        controller->beginAppearance(animated);
        holdFocusWhilePresented(layer, controller);
        controller->show();
        layer->show();
        layer->raise();
        if (!animated) {
            layer->dim = sheetDimAlpha;
            controller->endAppearance(false);
            if (completion) completion();
            return;
        }
        // Over 320 ms the dim goes from 0 to 0.32 and the sheet rises from the layer's bottom:
        // with the layer 800 high and the sheet at y 112, t 0.5 puts it at 456.
        auto* rise = new QVariantAnimation(layer);
        rise->setStartValue(0.0);
        rise->setEndValue(1.0);
        rise->setDuration(320);
        rise->setEasingCurve(QEasingCurve::OutCubic);
        QPointer<PresentationLayer> layerGuard(layer);
        QObject::connect(rise, &QVariantAnimation::valueChanged, layer, [layerGuard, guard, sheet](const QVariant& v) {
            const double t = v.toDouble();
            if (layerGuard) {
                layerGuard->dim = sheetDimAlpha * t;
                layerGuard->update();
            }
            if (guard && layerGuard) guard->move(sheet.x(), int(sheet.y() + (1 - t) * (layerGuard->height() - sheet.y())));
        });
        QObject::connect(rise, &QVariantAnimation::finished, layer, [guard, completion] {
            if (guard) guard->endAppearance(true);
            if (completion) completion();
        });
        rise->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }

    // Full-window: the screen covers the layer and, when animated, slides up from the layer's
    // bottom edge to 0 in 300 ms.
    controller->setParent(layer);
    controller->setGeometry(layer->rect());
    controller->beginAppearance(animated);
    holdFocusWhilePresented(layer, controller);
    controller->show();
    layer->show();
    layer->raise();
    if (animated) {
        auto* slide = new QPropertyAnimation(controller, "pos", layer);
        slide->setDuration(300);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        slide->setStartValue(QPoint(0, layer->height()));
        slide->setEndValue(QPoint(0, 0));
        QObject::connect(slide, &QPropertyAnimation::finished, layer, [guard, completion] {
            if (guard) guard->endAppearance(true);
            if (completion) completion();
        });
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        controller->endAppearance(false);
        if (completion) completion();
    }
}

void Presentation::dismiss(ViewController* controller, bool animated, std::function<void()> completion) {
    // A screen with no container is not presented: the completion just runs at once.
    if (!controller || !controller->presentationContainer) {
        if (completion) completion();
        return;
    }
    // A screen presented over this one goes first.
    if (controller->presented) Presentation::dismiss(controller->presented, false, {});
    QPointer<QWidget> layer = controller->presentationContainer;
    // Unlinked now, so the presenter can present again before this animation ends.
    if (ViewController* presenter = controller->presenting) presenter->presented = nullptr;
    // The layer stays a moment while it goes: the keys go back to what had them now.
    handFocusBack(layer);
    clearEscapeActionsWithin(layer);
    controller->beginDisappearance(animated);
    // The screen sits under the layer as present put it there, so deleting the layer deletes the
    // screen too.
    auto finish = [layer, controller = QPointer<ViewController>(controller), completion, animated] {
        if (controller) controller->endDisappearance(animated);
        if (layer) layer->deleteLater();
        if (completion) completion();
    };
    if (!animated) return finish();
    const bool popover = controller->modalPresentationStyle == PresentationStyle::popover;
    if (popover) {
        QWidget* bubble = layer->findChild<View*>();
        auto* fade = new QVariantAnimation(layer);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        fade->setDuration(150);
        QObject::connect(fade, &QVariantAnimation::valueChanged, layer, [bubble](const QVariant& v) {
            if (auto* view = qobject_cast<View*>(bubble)) view->setAlpha(v.toDouble());
        });
        QObject::connect(fade, &QVariantAnimation::finished, layer, finish);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    if (controller->modalPresentationStyle == PresentationStyle::pageSheet) {
        // The sheet's rise in reverse: t goes from 1 to 0 over 240 ms, so the dim fades out as the
        // sheet drops from where it is to the layer's bottom.
        auto* fall = new QVariantAnimation(layer);
        fall->setStartValue(1.0);
        fall->setEndValue(0.0);
        fall->setDuration(240);
        fall->setEasingCurve(QEasingCurve::InCubic);
        const QPoint start = controller->pos();
        QPointer<ViewController> guard(controller);
        QObject::connect(fall, &QVariantAnimation::valueChanged, layer, [layer, guard, start](const QVariant& v) {
            const double t = v.toDouble();
            // Only sheets reach here, and their layer is a PresentationLayer, which has the dim.
            auto* host = static_cast<PresentationLayer*>(layer.data());
            if (!host) return;
            host->dim = sheetDimAlpha * t;
            host->update();
            if (guard) guard->move(start.x(), int(start.y() + (1 - t) * (host->height() - start.y())));
        });
        QObject::connect(fall, &QVariantAnimation::finished, layer, finish);
        fall->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    // Full-window: the screen slides from where it is down past the layer's bottom in 250 ms.
    auto* slide = new QPropertyAnimation(controller, "pos", layer);
    slide->setDuration(250);
    slide->setEasingCurve(QEasingCurve::InCubic);
    slide->setStartValue(controller->pos());
    slide->setEndValue(QPoint(0, layer->height()));
    QObject::connect(slide, &QPropertyAnimation::finished, layer, finish);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// Forwards to the layer's focus memory; it does nothing for a screen that is not presented.
void Presentation::giveFocusBackTo(ViewController* controller, QWidget* widget) {
    if (controller && controller->presentationContainer) ui::giveFocusBackTo(controller->presentationContainer, widget);
}

}  // namespace ui
