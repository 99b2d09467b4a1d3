#pragma once

#include "Widgets/Layout/LayoutAnchor.h"
#include "Widgets/Layout/LayoutConstraint.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ui {

// Solves constraints and places widgets.
//
// Where frames are solved: every constrained widget (the first item of an active constraint)
// belongs to a layout root, the nearest ancestor that is not itself constrained (a
// parentless constrained widget is its own root). One engine per root solves all frames of
// that region in the root's coordinates; the root's own frame, and the frame of any other
// unconstrained widget a constraint names, are inputs, never changed. A widget's frame is then
// set with setGeometry relative to its parent. So a screen's view, a cell's content view or a
// popup container each get their own engine as soon as their children carry constraints.
//
// When: changes are coalesced to one relayout per turn of the event loop, also after a root
// or an input widget is resized or moved, shown, re-parented, or a child's sizeHint changes
// (LayoutRequest); only the regions those widgets belong to are solved again.
// layoutIfNeeded() relayouts every region at once (it also sees what sent no event, such as a
// hidden widget's new sizeHint).
//
// Intrinsic size: a constrained widget with a valid sizeHint() gets, per axis, "size <= hint"
// at its hugging priority (250) and "size >= hint" at its compression resistance (750); with
// hasHeightForWidth() the height is heightForWidth(solved width), re-solved until it settles.
// Hidden widgets keep their constraints.
class ConstraintLayout : public QObject {
public:
    struct ItemPriorities {
        double hugging[2] = {LayoutPriority::defaultLow, LayoutPriority::defaultLow};
        double compression[2] = {LayoutPriority::defaultHigh, LayoutPriority::defaultHigh};
    };

    static ConstraintLayout& shared();

    void setActive(const std::shared_ptr<LayoutConstraintData>& constraint, bool active);
    void constraintChanged(LayoutConstraintData& constraint);
    void removeConstraints(QWidget* item);
    std::vector<LayoutConstraint> constraints(QWidget* item) const;

    void setNeedsLayout();
    void layoutIfNeeded();
    void animateNextLayout(QWidget* widget, double seconds);
    QSize fittingSize(QWidget* container, int width);

    ItemPriorities priorities(QWidget* item) const;
    void setPriorities(QWidget* item, const ItemPriorities& priorities);

    // Used by the engines.
    void applyGeometry(QWidget* item, const QRect& frame, QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ConstraintLayout();
    void schedule();
    // Updates the regions that asked for it, or all of them.
    void runPass(bool all);
    bool markInvolved(QWidget* widget);
    void reassign();
    void watch(QWidget* widget);
    void forget(QObject* object);
    QWidget* rootFor(QWidget* item, const std::unordered_map<QWidget*, int>& constrainedCount) const;
    double animationFor(QWidget* item, QWidget* root) const;

    std::map<uint64_t, std::shared_ptr<LayoutConstraintData>> active;
    std::unordered_map<QWidget*, ItemPriorities> itemPriorities;
    std::map<QWidget*, std::unique_ptr<LayoutEngine>> engines;
    std::unordered_set<QObject*> watched;
    std::vector<std::pair<QPointer<QWidget>, double>> pendingAnimations;
    uint64_t nextOrder = 1;
    bool structureDirty = false;
    bool scheduled = false;
    bool inPass = false;
    LayoutEngine* applying = nullptr;
};

// The free functions the views use.
void layoutIfNeeded(QWidget* widget);
void setNeedsLayout(QWidget* widget);
// The next relayout moves frames from where they are to where they go over `seconds`: every
// widget inside `widget`, or every widget of the region when `widget` holds its root.
void animateLayout(QWidget* widget, double seconds = 0.3);
// Deactivates every constraint whose first item is `item` (to remake its layout).
void removeConstraints(QWidget* item);
// The active constraints whose first item is `item`, one handle each.
std::vector<LayoutConstraint> constraints(QWidget* item);
// The height the constraints inside `container` give it at `width` (cells that size
// themselves): the container's height is pulled towards 0 at the fitting-size priority.
// `container` must be a layout root (not itself constrained); otherwise its size is returned.
// Frames are not moved; call it from a cell's heightForWidth().
QSize layoutFittingSize(QWidget* container, int width);

void setContentHuggingPriority(QWidget* item, Qt::Orientation axis, double priority);
double contentHuggingPriority(QWidget* item, Qt::Orientation axis);
void setContentCompressionResistancePriority(QWidget* item, Qt::Orientation axis, double priority);
double contentCompressionResistancePriority(QWidget* item, Qt::Orientation axis);

}  // namespace ui
