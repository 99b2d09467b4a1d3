/*
 * Keeps every active constraint in activation order, groups the constraints by layout root into
 * one LayoutEngine per root, and runs at most one queued pass per event-loop turn that updates the
 * engines marked as needing it. Watched widgets feed events back through eventFilter: a re-parent
 * regroups the regions, and a resize, move, show or LayoutRequest marks the engines involving that
 * widget. Engines call back into applyGeometry, which sets a frame at once or animates it when
 * animateNextLayout named the widget or its root. A destroyed widget is forgotten, and its
 * constraints are dropped at the next regrouping.
 */
#include "Widgets/Layout/ConstraintLayout.h"

#include "Widgets/Layout/LayoutEngine.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEasingCurve>
#include <QVariantAnimation>
#include <QWidget>

namespace ui {

namespace {
// Object name that marks the one running frame animation among an item's direct children.
const char* const animationName = "oxuLayoutAnimation";
}

ConstraintLayout& ConstraintLayout::shared() {
    static ConstraintLayout* instance = new ConstraintLayout();  // lives as long as the app
    return *instance;
}

ConstraintLayout::ConstraintLayout() = default;

void ConstraintLayout::setActive(const std::shared_ptr<LayoutConstraintData>& constraint, bool isActive) {
    // The order is given once, on first activation, and kept, so a constraint re-activated later
    // takes its old place in `active`; for example the first constraint ever activated is 1 and
    // the next is 2.
    if (constraint->active == isActive) return;
    constraint->active = isActive;
    if (isActive) {
        if (constraint->order == 0) constraint->order = nextOrder++;
        active.emplace(constraint->order, constraint);
        // Watching both items lets their events and destruction reach this object; watch ignores a
        // null second item.
        watch(constraint->firstItem);
        watch(constraint->secondItem);
    } else {
        active.erase(constraint->order);
    }
    structureDirty = true;
    schedule();
}

void ConstraintLayout::constraintChanged(LayoutConstraintData& constraint) {
    if (!constraint.active) return;
    // A constraint already handed to an engine is passed to that engine directly; one that no
    // engine holds yet needs a regrouping.
    if (constraint.engine) constraint.engine->constraintChanged(&constraint);
    else structureDirty = true;
    schedule();
}

void ConstraintLayout::removeConstraints(QWidget* item) {
    // The handles are collected into their own vector first, so the loop does not walk `active`
    // itself.
    for (auto& c : constraints(item)) c.deactivate();
}

std::vector<LayoutConstraint> ConstraintLayout::constraints(QWidget* item) const {
    std::vector<LayoutConstraint> list;
    for (const auto& [order, c] : active) {
        if (c->firstItem == item) list.push_back(LayoutConstraint({c}));
    }
    return list;
}

void ConstraintLayout::setNeedsLayout() { schedule(); }

// Passing true updates every engine, not only the marked ones.
void ConstraintLayout::layoutIfNeeded() { runPass(true); }

void ConstraintLayout::animateNextLayout(QWidget* widget, double seconds) {
    pendingAnimations.emplace_back(widget, seconds);
    // Marks the regions rooted at or inside `widget`, or involving it, so the next pass runs them
    // and animationFor finds this entry.
    for (auto& [root, engine] : engines) {
        if (widget == root || widget->isAncestorOf(root) || engine->involves(widget)) engine->setNeedsUpdate();
    }
    schedule();
}

QSize ConstraintLayout::fittingSize(QWidget* container, int width) {
    // The pending pass runs first so that `engines` matches the current constraints; a container
    // that is not a root returns its current size.
    runPass(false);
    auto it = engines.find(container);
    if (it == engines.end()) return container->size();
    return it->second->fittingSize(*this, width);
}

ConstraintLayout::ItemPriorities ConstraintLayout::priorities(QWidget* item) const {
    auto it = itemPriorities.find(item);
    return it != itemPriorities.end() ? it->second : ItemPriorities{};
}

void ConstraintLayout::setPriorities(QWidget* item, const ItemPriorities& value) {
    itemPriorities[item] = value;
    watch(item);
    // Regions already using the item re-solve; if none uses it, the call still schedules a pass.
    markInvolved(item);
    schedule();
}

void ConstraintLayout::schedule() {
    if (scheduled) return;
    scheduled = true;
    // The flag is checked again because a pass run in between (layoutIfNeeded) clears it; the
    // queued call then does nothing.
    QMetaObject::invokeMethod(this, [this] { if (scheduled) runPass(false); }, Qt::QueuedConnection);
}

// Climbs while the parent is itself constrained. For a label and its card both constrained inside
// an unconstrained screen view, the label's parent is the card, which counts, so the root becomes
// the screen view.
QWidget* ConstraintLayout::rootFor(QWidget* item, const std::unordered_map<QWidget*, int>& constrainedCount) const {
    QWidget* root = item->parentWidget();
    if (!root) return item;
    while (root->parentWidget() && constrainedCount.count(root)) root = root->parentWidget();
    return root;
}

void ConstraintLayout::reassign() {
    structureDirty = false;
    // Drops constraints whose first item is gone, or whose named second item is gone, and marks
    // them inactive.
    for (auto it = active.begin(); it != active.end();) {
        const auto& c = it->second;
        if (!c->firstItem || (c->hasSecondItem && !c->secondItem)) {
            c->active = false;
            it = active.erase(it);
        } else {
            ++it;
        }
    }
    std::unordered_map<QWidget*, int> constrainedCount;
    for (const auto& [order, c] : active) ++constrainedCount[c->firstItem];
    std::map<QWidget*, std::vector<std::shared_ptr<LayoutConstraintData>>> byRoot;
    for (const auto& [order, c] : active) {
        QWidget* root = rootFor(c->firstItem, constrainedCount);
        byRoot[root].push_back(c);
        // The root and the item's parent are watched so their moves, resizes and re-parenting
        // trigger passes.
        watch(root);
        watch(c->firstItem->parentWidget());
    }
    // An engine whose root no longer heads any constraint is destroyed.
    for (auto it = engines.begin(); it != engines.end();) {
        if (!byRoot.count(it->first)) it = engines.erase(it);
        else ++it;
    }
    for (auto& [root, list] : byRoot) {
        auto& engine = engines[root];
        if (!engine) engine = std::make_unique<LayoutEngine>(root);
        // Each engine gets its whole list again at every regrouping.
        engine->setConstraints(list);
    }
}

bool ConstraintLayout::markInvolved(QWidget* widget) {
    bool marked = false;
    for (auto& [root, engine] : engines) {
        // A region's own frames moving is no news to it.
        if (engine.get() == applying || !engine->involves(widget)) continue;
        engine->setNeedsUpdate();
        marked = true;
    }
    return marked;
}

void ConstraintLayout::runPass(bool all) {
    // Guards against re-entry: setGeometry during a pass sends events, and fittingSize may be
    // called from a heightForWidth inside the pass.
    if (inPass) return;
    inPass = true;
    scheduled = false;
    // Anything marked while this pass runs gets a pass of its own on the next turn.
    if (structureDirty) reassign();
    // Outer regions first: an inner root may be one of their widgets.
    std::vector<std::pair<int, LayoutEngine*>> ordered;
    for (auto& [root, engine] : engines) {
        int depth = 0;
        // Depth counts the widget and its ancestors: a top-level root is 1 and its child is 2; the
        // stable sort keeps map order among equal depths.
        for (QWidget* w = root; w; w = w->parentWidget()) ++depth;
        ordered.emplace_back(depth, engine.get());
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [depth, engine] : ordered) {
        if (!all && !engine->isUpdateNeeded()) continue;
        // markInvolved skips the engine being applied, so its own frame changes do not mark it
        // again.
        applying = engine;
        engine->update(*this);
        applying = nullptr;
    }
    // Animation requests last for one pass only.
    pendingAnimations.clear();
    inPass = false;
    // Engines marked during the pass get another pass on the next turn.
    for (auto& [root, engine] : engines) {
        if (engine->isUpdateNeeded()) schedule();
    }
}

double ConstraintLayout::animationFor(QWidget* item, QWidget* root) const {
    // The first matching request wins, in the order they were made.
    for (const auto& [widget, seconds] : pendingAnimations) {
        if (!widget) continue;
        if (widget == item || widget->isAncestorOf(item) || widget == root || widget->isAncestorOf(root)) return seconds;
    }
    return 0.0;
}

void ConstraintLayout::applyGeometry(QWidget* item, const QRect& frame, QWidget* root) {
    auto* running = item->findChild<QVariantAnimation*>(animationName, Qt::FindDirectChildrenOnly);
    if (running) {
        // An animation already heading to this frame is left running.
        if (running->endValue().toRect() == frame) return;
        // The name is cleared so that findChild no longer finds this animation while it waits for
        // deleteLater.
        running->setObjectName(QString());
        running->stop();
        running->deleteLater();
    }
    if (item->geometry() == frame) return;
    double seconds = animationFor(item, root);
    if (seconds <= 0.0) {
        item->setGeometry(frame);
        return;
    }
    auto* animation = new QVariantAnimation(item);
    animation->setObjectName(animationName);
    animation->setStartValue(item->geometry());
    animation->setEndValue(frame);
    // Seconds become milliseconds, so 0.3 gives 300.
    animation->setDuration(int(seconds * 1000));
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // With `item` as context, the connection ends if the item is destroyed.
    QObject::connect(animation, &QVariantAnimation::valueChanged, item,
                     [item](const QVariant& value) { item->setGeometry(value.toRect()); });
    QObject::connect(animation, &QVariantAnimation::finished, animation, &QObject::deleteLater);
    animation->start();
}

void ConstraintLayout::watch(QWidget* widget) {
    if (!widget || watched.count(widget)) return;
    watched.insert(widget);
    widget->installEventFilter(this);
    connect(widget, &QObject::destroyed, this, [this](QObject* object) { forget(object); });
}

void ConstraintLayout::forget(QObject* object) {
    watched.erase(object);
    // The pointer serves only as a map key here and is never dereferenced.
    itemPriorities.erase(static_cast<QWidget*>(object));
    engines.erase(static_cast<QWidget*>(object));
    structureDirty = true;
    schedule();
}

bool ConstraintLayout::eventFilter(QObject* object, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        structureDirty = true;
        schedule();
        break;
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::LayoutRequest:
        // A re-parent regroups the regions; the other events only re-solve the regions that
        // involve the widget.
        if (object->isWidgetType() && markInvolved(static_cast<QWidget*>(object))) schedule();
        break;
    default:
        break;
    }
    // Events are never consumed.
    return QObject::eventFilter(object, event);
}

// The widget argument is ignored; every region is laid out.
void layoutIfNeeded(QWidget*) { ConstraintLayout::shared().layoutIfNeeded(); }
void setNeedsLayout(QWidget*) { ConstraintLayout::shared().setNeedsLayout(); }
void animateLayout(QWidget* widget, double seconds) { ConstraintLayout::shared().animateNextLayout(widget, seconds); }
void removeConstraints(QWidget* item) { ConstraintLayout::shared().removeConstraints(item); }
std::vector<LayoutConstraint> constraints(QWidget* item) { return ConstraintLayout::shared().constraints(item); }
QSize layoutFittingSize(QWidget* container, int width) { return ConstraintLayout::shared().fittingSize(container, width); }

void setContentHuggingPriority(QWidget* item, Qt::Orientation axis, double priority) {
    auto p = ConstraintLayout::shared().priorities(item);
    // Index 0 is the horizontal axis and 1 the vertical one.
    p.hugging[axis == Qt::Horizontal ? 0 : 1] = priority;
    ConstraintLayout::shared().setPriorities(item, p);
}
double contentHuggingPriority(QWidget* item, Qt::Orientation axis) {
    return ConstraintLayout::shared().priorities(item).hugging[axis == Qt::Horizontal ? 0 : 1];
}
void setContentCompressionResistancePriority(QWidget* item, Qt::Orientation axis, double priority) {
    auto p = ConstraintLayout::shared().priorities(item);
    p.compression[axis == Qt::Horizontal ? 0 : 1] = priority;
    ConstraintLayout::shared().setPriorities(item, p);
}
double contentCompressionResistancePriority(QWidget* item, Qt::Orientation axis) {
    return ConstraintLayout::shared().priorities(item).compression[axis == Qt::Horizontal ? 0 : 1];
}

}  // namespace ui
