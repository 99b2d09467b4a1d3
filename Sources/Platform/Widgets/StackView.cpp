/*
 * Lines up its arranged views along one axis by rebuilding the whole chain of constraints after
 * every change: the axis, the spacing, an added or removed view, or a destroyed one. Each view
 * fills the stack across the axis. The first view is pinned to the stack's start, each later one
 * follows the one before it after the gap, and the last is pinned to the end, so the stack's
 * length follows its content. An empty stack has zero length along its axis.
 */
#include "StackView.h"

#include "Layout/ConstraintLayout.h"

#include <algorithm>

namespace ui {

StackView::StackView(QWidget* parent) : View(parent) { relink(); }

// Disconnecting first keeps each row's destroyed signal from reaching forget() and relink() once
// this object is torn down.
StackView::~StackView() {
    // The rows die after this object's members: they must not call back into it.
    for (QWidget* view : arranged) disconnect(view, &QObject::destroyed, this, &StackView::forget);
    arranged.clear();
}

void StackView::setAxis(StackAxis axis) {
    direction = axis;
    relink();
}

void StackView::setSpacing(double spacing) {
    gap = spacing;
    relink();
}

void StackView::addArrangedSubview(QWidget* view) {
    // A null view, or one that is already arranged, is ignored.
    if (!view || std::find(arranged.begin(), arranged.end(), view) != arranged.end()) return;
    addSubview(this, view);
    arranged.push_back(view);
    // A deleted view drops out of the chain by itself, and the views on either side close up.
    connect(view, &QObject::destroyed, this, &StackView::forget);
    relink();
}

void StackView::removeArrangedSubview(QWidget* view) {
    auto it = std::find(arranged.begin(), arranged.end(), view);
    if (it == arranged.end()) return;
    arranged.erase(it);
    // The view stays a subview; it only leaves the chain of constraints.
    disconnect(view, &QObject::destroyed, this, &StackView::forget);
    relink();
}

void StackView::forget(QObject* view) {
    arranged.erase(std::remove(arranged.begin(), arranged.end(), static_cast<QWidget*>(view)), arranged.end());
    relink();
}

void StackView::relink() {
    // The old constraints are deactivated before new ones are made, so the two sets never apply
    // together.
    for (auto& link : links) link.deactivate();
    links.clear();
    const bool vertical = direction == StackAxis::vertical;
    if (arranged.empty()) {
        links.push_back(vertical ? ui::layout(this).height().equalTo(0) : ui::layout(this).width().equalTo(0));
        return;
    }
    QWidget* previous = nullptr;
    for (QWidget* view : arranged) {
        if (vertical) {
            links.push_back(ui::layout(view).horizontalEdges().equalTo(this));
            // With spacing 8, the second view's top is the first view's bottom plus 8.
            links.push_back(previous ? ui::layout(view).top().equalTo(previous).bottom().offset(gap)
                                     : ui::layout(view).top().equalTo(this));
        } else {
            links.push_back(ui::layout(view).verticalEdges().equalTo(this));
            links.push_back(previous ? ui::layout(view).leading().equalTo(previous).trailing().offset(gap)
                                     : ui::layout(view).leading().equalTo(this));
        }
        previous = view;
    }
    // Pinning the last view to the end is what makes the stack as long as its views and gaps
    // together.
    links.push_back(vertical ? ui::layout(previous).bottom().equalTo(this) : ui::layout(previous).trailing().equalTo(this));
}

}  // namespace ui
