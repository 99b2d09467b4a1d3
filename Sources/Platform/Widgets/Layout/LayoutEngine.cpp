/*
 * Solves widget frames with a cassowary solver, using four variables per widget (left, top, width,
 * height) in the root widget's coordinates. setConstraints installs and removes
 * LayoutConstraintData by its order key, and constraintChanged queues edits for the next solve.
 * update runs solve and hands each constrained widget its frame, made relative to its parent,
 * through ConstraintLayout::applyGeometry. Widgets that are only referenced, and the root, are
 * inputs whose real frames are suggested through edit variables; constrained widgets also get hug
 * and compress constraints from their sizeHint. fittingSize reuses the same solver to measure the
 * root's height for a given width.
 */
#include "Widgets/Layout/LayoutEngine.h"

#include "Foundation/Log.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QWidget>

#include <cmath>

namespace ui {

using namespace cassowary;

namespace {

// Leading and trailing are treated as left and right, matching the left-to-right rule stated for
// LayoutAttribute.
LayoutAttribute resolved(LayoutAttribute attribute) {
    if (attribute == LayoutAttribute::Leading) return LayoutAttribute::Left;
    if (attribute == LayoutAttribute::Trailing) return LayoutAttribute::Right;
    return attribute;
}

bool isSize(LayoutAttribute attribute) {
    return attribute == LayoutAttribute::Width || attribute == LayoutAttribute::Height;
}

// Any value not listed falls through to Equal.
Relation relationOf(LayoutRelation relation) {
    switch (relation) {
    case LayoutRelation::LessOrEqual: return Relation::LessOrEqual;
    case LayoutRelation::GreaterOrEqual: return Relation::GreaterOrEqual;
    case LayoutRelation::Equal: break;
    }
    return Relation::Equal;
}

const char* attributeName(LayoutAttribute attribute) {
    switch (attribute) {
    case LayoutAttribute::Left: return "left";
    case LayoutAttribute::Right: return "right";
    case LayoutAttribute::Top: return "top";
    case LayoutAttribute::Bottom: return "bottom";
    case LayoutAttribute::Leading: return "leading";
    case LayoutAttribute::Trailing: return "trailing";
    case LayoutAttribute::Width: return "width";
    case LayoutAttribute::Height: return "height";
    case LayoutAttribute::CenterX: return "centerX";
    case LayoutAttribute::CenterY: return "centerY";
    }
    return "?";
}

// Builds a one-line text for the log, such as "label.top >= header.bottom * 1 + 8 @1000". An
// unnamed widget shows its class name, and a missing one shows "none".
QString describe(const LayoutConstraintData& c) {
    auto name = [](QWidget* w) {
        if (!w) return QStringLiteral("none");
        QString n = w->objectName();
        return n.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : n;
    };
    return QStringLiteral("%1.%2 %3 %4.%5 * %6 + %7 @%8")
        .arg(name(c.firstItem))
        .arg(attributeName(c.firstAttribute))
        .arg(c.relation == LayoutRelation::Equal ? "==" : c.relation == LayoutRelation::LessOrEqual ? "<=" : ">=")
        .arg(name(c.secondItem))
        .arg(attributeName(c.hasSecondAttribute ? c.secondAttribute : c.firstAttribute))
        .arg(c.multiplier)
        .arg(c.constant)
        .arg(c.priority);
}

}  // namespace

LayoutEngine::LayoutEngine(QWidget* root) : rootWidget(root) {}
// Clears back-pointers only where they still name this engine, since a data object may have been
// installed elsewhere since.
LayoutEngine::~LayoutEngine() {
    for (auto& [order, entry] : installed) {
        if (entry.data->engine == this) entry.data->engine = nullptr;
    }
}

// Creates the widget's four solver variables on first use. Every widget an expression touches gets
// an entry here, and refreshRoles later removes entries that no constraint uses.
LayoutEngine::Item& LayoutEngine::item(QWidget* widget) {
    auto& slot = items[widget];
    if (!slot) {
        slot = std::make_unique<Item>();
        slot->widget = widget;
    }
    return *slot;
}

// Each attribute is a sum of the widget's variables in root coordinates. With left 10 and width
// 100, right is 110 and centerX is 60.
Expression LayoutEngine::expression(QWidget* widget, LayoutAttribute attribute) {
    Item& i = item(widget);
    switch (resolved(attribute)) {
    case LayoutAttribute::Left: return Expression(i.left);
    case LayoutAttribute::Right: return Expression(i.left) + Expression(i.width);
    case LayoutAttribute::Top: return Expression(i.top);
    case LayoutAttribute::Bottom: return Expression(i.top) + Expression(i.height);
    case LayoutAttribute::Width: return Expression(i.width);
    case LayoutAttribute::Height: return Expression(i.height);
    case LayoutAttribute::CenterX: return Expression(i.left) + Expression(i.width, 0.5);
    case LayoutAttribute::CenterY: return Expression(i.top) + Expression(i.height, 0.5);
    default: break;
    }
    return Expression();
}

// Copies the data's shape into the entry so solve can tell a constant-only change from one that
// needs reinstalling. The solver constraint is lhs - rhs*multiplier - constant compared with zero.
// view.top >= header.bottom offset 8 becomes top - (header.top + header.height) - 8 >= 0. A width
// of 100 with no second item becomes width - 100 == 0, and the multiplier then has no effect.
void LayoutEngine::install(Installed& entry) {
    const LayoutConstraintData& c = *entry.data;
    entry.firstAttribute = c.firstAttribute;
    entry.relation = c.relation;
    entry.multiplier = c.multiplier;
    entry.priority = c.priority;
    entry.constant = c.constant;
    entry.secondAttribute = c.hasSecondAttribute ? c.secondAttribute : c.firstAttribute;
    entry.second = c.secondItem;
    // A constant for an edge or a centre is measured from the parent's same edge.
    if (!entry.second && !isSize(c.firstAttribute)) entry.second = c.firstItem->parentWidget();
    // With no parent either, toSecond is false and an edge constant becomes an absolute root
    // coordinate.
    entry.toSecond = entry.second != nullptr;

    Expression lhs = expression(c.firstItem, c.firstAttribute);
    Expression rhs = entry.toSecond ? expression(entry.second, entry.secondAttribute) * c.multiplier : Expression();
    Expression difference = lhs - rhs - Expression(c.constant);
    entry.constraint = Constraint(difference, relationOf(c.relation), c.priority);
    // A refused constraint stays in installed with a null solver constraint, so retryRefused can
    // try it again after something else is removed.
    if (solver.addConstraint(entry.constraint) != SolverError::None) {
        oxulog::line("Layout: unsatisfiable constraint left out: " + describe(c).toStdString());
        entry.constraint = Constraint();
    }
    // Marks the data as installed here even when the solver refused it.
    entry.data->engine = this;
}

void LayoutEngine::uninstall(Installed& entry) {
    if (!entry.constraint.isNull()) solver.removeConstraint(entry.constraint);
    entry.constraint = Constraint();
    if (entry.data->engine == this) entry.data->engine = nullptr;
}

// Diffs the wanted list against what is installed, keyed by order; with duplicate orders only the
// first data object is kept. Removals run first and additions follow in ascending order, so the
// solver sees the same sequence on every run.
void LayoutEngine::setConstraints(const std::vector<std::shared_ptr<LayoutConstraintData>>& list) {
    std::map<uint64_t, std::shared_ptr<LayoutConstraintData>> wanted;
    for (const auto& c : list) wanted.emplace(c->order, c);
    bool removed = false;
    for (auto it = installed.begin(); it != installed.end();) {
        auto keep = wanted.find(it->first);
        // Re-install when the parent a constant refers to has changed.
        bool stale = keep != wanted.end() && !keep->second->secondItem && !isSize(keep->second->firstAttribute) &&
                     it->second.second != keep->second->firstItem->parentWidget();
        // A stale entry is erased here and then reinstalled with the new parent by the loop below.
        if (keep == wanted.end() || stale) {
            uninstall(it->second);
            it = installed.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    // A destroyed widget's address may come back as a new widget: drop what was kept for it.
    for (auto it = items.begin(); it != items.end();) {
        if (it->second->widget) {
            ++it;
            continue;
        }
        // Edit variables and intrinsic constraints are taken out of the solver before the entry is
        // dropped.
        setInput(*it->second, false);
        clearIntrinsic(*it->second);
        it = items.erase(it);
    }
    for (const auto& [order, c] : wanted) {
        if (installed.count(order)) continue;
        Installed& entry = installed[order];
        entry.data = c;
        install(entry);
    }
    // Only removals can make room for a constraint the solver refused earlier.
    if (removed) retryRefused();
    refreshRoles();
}

void LayoutEngine::retryRefused() {
    for (auto& [order, entry] : installed) {
        if (entry.constraint.isNull()) install(entry);
    }
}

// Only installed constraints are queued, but needsUpdate is set either way so a pass still runs.
void LayoutEngine::constraintChanged(LayoutConstraintData* constraint) {
    auto it = installed.find(constraint->order);
    if (it != installed.end()) changed.push_back(it->second.data);
    needsUpdate = true;
}

// parents holds the parents of constrained widgets and is filled by refreshRoles.
bool LayoutEngine::involves(QWidget* widget) const {
    return widget == rootWidget || items.count(widget) || parents.count(widget);
}

// Sorts tracked widgets into roles. A widget that is the first item of any constraint, other than
// the root, is constrained and solved for. A widget only referenced as a second item or parent,
// and the root, is an input whose frame is read from the widget. Entries nothing refers to any
// more are dropped.
void LayoutEngine::refreshRoles() {
    std::unordered_map<QWidget*, bool> used;  // widget -> constrained
    for (const auto& [order, entry] : installed) {
        QWidget* first = entry.data->firstItem;
        if (first) used[first] = used[first] || first != rootWidget;
        // emplace does not overwrite, so a widget that is also a first item stays constrained.
        if (entry.second) used.emplace(entry.second, false);
    }
    needsUpdate = true;
    parents.clear();
    for (auto it = items.begin(); it != items.end();) {
        auto u = used.find(it->first);
        if (u == used.end()) {
            setInput(*it->second, false);
            clearIntrinsic(*it->second);
            it = items.erase(it);
            continue;
        }
        Item& entry = *it->second;
        entry.constrained = u->second;
        if (entry.constrained && it->first->parentWidget()) parents.insert(it->first->parentWidget());
        if (entry.constrained) {
            setInput(entry, false);
        } else {
            clearIntrinsic(entry);
            // Clearing intrinsic constraints first keeps sizeHint constraints off widgets whose
            // size comes from their actual frame.
            setInput(entry, true);
        }
        ++it;
    }
}

// Adds or removes edit variables for all four variables at inputPriority; calling again with the
// same state does nothing.
void LayoutEngine::setInput(Item& entry, bool input) {
    if (entry.input == input) return;
    entry.input = input;
    for (Variable* v : {&entry.left, &entry.top, &entry.width, &entry.height}) {
        if (input) solver.addEditVariable(*v, inputPriority);
        else solver.removeEditVariable(*v);
    }
    entry.inputFrame = QRectF(0, 0, 0, 0);
}

// Axis 0 is width and axis 1 is height; an intrinsic of -1 means no size is held.
void LayoutEngine::clearIntrinsic(Item& entry) {
    for (int axis = 0; axis < 2; ++axis) {
        for (Constraint* c : {&entry.hug[axis], &entry.compress[axis]}) {
            if (!c->isNull()) solver.removeConstraint(*c);
            *c = Constraint();
        }
        entry.intrinsic[axis] = -1;
    }
}

// Sums widget positions up the parent chain until it reaches the root or a constrained ancestor,
// whose solved left and top are already root coordinates. A widget at pos (5, 5) inside a
// constrained parent solved at (20, 30) yields (25, 35).
QPointF LayoutEngine::originInRoot(QWidget* widget) const {
    QPointF origin(0, 0);
    for (QWidget* current = widget; current; current = current->parentWidget()) {
        if (current == rootWidget) return origin;
        auto it = items.find(current);
        if (it != items.end() && it->second->constrained) {
            return origin + QPointF(it->second->left.value(), it->second->top.value());
        }
        origin += current->pos();
    }
    // Not inside the root: map through the window (or the screen between windows).
    if (rootWidget && widget->window() == rootWidget->window()) {
        return QPointF(widget->mapTo(widget->window(), QPoint(0, 0)) - rootWidget->mapTo(rootWidget->window(), QPoint(0, 0)));
    }
    return rootWidget ? QPointF(widget->mapToGlobal(QPoint(0, 0)) - rootWidget->mapToGlobal(QPoint(0, 0))) : origin;
}

// The size is the widget's current size, not a solved one.
QRectF LayoutEngine::frameInRoot(QWidget* widget) const {
    return QRectF(originInRoot(widget), QSizeF(widget->size()));
}

// Feeds changed input frames to the solver and reports whether any changed, so solve knows another
// round is needed.
bool LayoutEngine::syncInputs() {
    bool moved = false;
    for (auto& [widget, entry] : items) {
        if (!entry->input || !entry->widget) continue;
        QRectF frame = frameInRoot(widget);
        if (frame == entry->inputFrame) continue;
        entry->inputFrame = frame;
        solver.suggestValue(entry->left, frame.x());
        solver.suggestValue(entry->top, frame.y());
        solver.suggestValue(entry->width, frame.width());
        solver.suggestValue(entry->height, frame.height());
        moved = true;
    }
    return moved;
}

// Turns each constrained widget's sizeHint into two constraints per axis. Hug keeps size <= hint
// at the hugging priority, and compress keeps size >= hint at the compression priority. A negative
// hint part counts as no size.
bool LayoutEngine::syncIntrinsic(ConstraintLayout& layout, bool useSolvedWidth) {
    bool changedAny = false;
    for (auto& [widget, entry] : items) {
        if (!entry->constrained || !entry->widget) continue;
        QSize hint = widget->sizeHint();
        double size[2] = {hint.isValid() || hint.width() >= 0 ? double(hint.width()) : -1.0,
                          hint.height() >= 0 ? double(hint.height()) : -1.0};
        // With heightForWidth, the height hint follows the width: the solved width, rounded and
        // clamped at 0, once a solve has run, and the hint width before that.
        if (size[0] >= 0 && widget->hasHeightForWidth()) {
            double width = useSolvedWidth && entry->solved ? entry->width.value() : size[0];
            size[1] = widget->heightForWidth(std::max(0, int(std::lround(width))));
        }
        ConstraintLayout::ItemPriorities priorities = layout.priorities(widget);
        for (int axis = 0; axis < 2; ++axis) {
            Variable& variable = axis == 0 ? entry->width : entry->height;
            bool present = size[axis] >= 0;
            // Rebuilds when the hint appeared or vanished or a priority changed. A hint whose hug
            // constraint was refused also counts as a presence change, so it is retried on each
            // pass.
            bool rebuild = present != !entry->hug[axis].isNull() || entry->hugPriority[axis] != priorities.hugging[axis] ||
                           entry->compressPriority[axis] != priorities.compression[axis];
            if (!rebuild && (!present || size[axis] == entry->intrinsic[axis])) continue;
            changedAny = true;
            if (!rebuild) {
                // Fast path: the expression is variable - size, so the constant is -size. A hint
                // going from 80 to 96 stores -96 in both constraints.
                if (solver.changeConstant(entry->hug[axis], -size[axis]) != SolverError::None ||
                    solver.changeConstant(entry->compress[axis], -size[axis]) != SolverError::None) {
                    rebuild = true;
                } else {
                    entry->intrinsic[axis] = size[axis];
                    continue;
                }
            }
            for (Constraint* c : {&entry->hug[axis], &entry->compress[axis]}) {
                if (!c->isNull()) solver.removeConstraint(*c);
                *c = Constraint();
            }
            entry->intrinsic[axis] = size[axis];
            entry->hugPriority[axis] = priorities.hugging[axis];
            entry->compressPriority[axis] = priorities.compression[axis];
            if (!present) continue;
            entry->hug[axis] = Constraint(Expression(variable) - size[axis], Relation::LessOrEqual, priorities.hugging[axis]);
            entry->compress[axis] = Constraint(Expression(variable) - size[axis], Relation::GreaterOrEqual, priorities.compression[axis]);
            // A required intrinsic size that cannot hold is left out, as any other constraint.
            if (solver.addConstraint(entry->hug[axis]) != SolverError::None) entry->hug[axis] = Constraint();
            if (solver.addConstraint(entry->compress[axis]) != SolverError::None) entry->compress[axis] = Constraint();
        }
    }
    return changedAny;
}

// Applies queued changes first. A change to the constant alone is pushed into the solver in place,
// and any other change reinstalls the constraint. Entries replaced since queuing, which now hold a
// different data pointer, are skipped.
void LayoutEngine::solve(ConstraintLayout& layout) {
    for (auto& c : changed) {
        auto it = installed.find(c->order);
        if (it == installed.end() || it->second.data != c) continue;
        Installed& entry = it->second;
        bool sameShape = entry.firstAttribute == c->firstAttribute && entry.relation == c->relation &&
                         entry.multiplier == c->multiplier && entry.priority == c->priority &&
                         entry.secondAttribute == (c->hasSecondAttribute ? c->secondAttribute : c->firstAttribute) &&
                         (c->secondItem ? entry.second == c->secondItem.data() : true);
        if (sameShape && !entry.constraint.isNull()) {
            if (entry.constant == c->constant) continue;
            // The expression is first - second * m - constant.
            if (solver.changeConstant(entry.constraint, -c->constant) == SolverError::None) {
                entry.constant = c->constant;
                continue;
            }
        }
        uninstall(entry);
        install(entry);
    }
    bool hadChanges = !changed.empty();
    changed.clear();
    if (hadChanges) {
        // Reinstalls can free room for refused constraints and change which widgets are first
        // items.
        retryRefused();
        refreshRoles();
    }

    solver.updateVariables();
    // Input frames and heightForWidth hints depend on solved values, so syncing and solving repeat
    // until nothing moves, for at most four rounds.
    for (int round = 0; round < 4; ++round) {
        bool moved = syncInputs();
        moved = syncIntrinsic(layout, true) || moved;
        solver.updateVariables();
        // From here on, syncIntrinsic may use the solved width for heightForWidth.
        for (auto& [widget, entry] : items) entry->solved = true;
        if (!moved) break;
    }
}

void LayoutEngine::update(ConstraintLayout& layout) {
    // Cleared before solving, so a change reported during this pass sets it again.
    needsUpdate = false;
    if (!rootWidget) return;
    solve(layout);
    for (auto& [widget, entry] : items) {
        if (!entry->constrained || !entry->widget) continue;
        QWidget* parent = widget->parentWidget();
        QPointF parentOrigin = parent ? originInRoot(parent) : QPointF(0, 0);
        double l = entry->left.value(), t = entry->top.value();
        // Rounds edges rather than sizes, so neighbours sharing an edge meet on the same pixel:
        // left 10.4 with width 20.3 gives x0 10, x1 31 and width 21. The frame is made
        // parent-relative by subtracting the rounded parent origin, and negative sizes become 0.
        long x0 = std::lround(l), y0 = std::lround(t);
        long x1 = std::lround(l + entry->width.value()), y1 = std::lround(t + entry->height.value());
        long px = std::lround(parentOrigin.x()), py = std::lround(parentOrigin.y());
        QRect frame(int(x0 - px), int(y0 - py), int(std::max(0L, x1 - x0)), int(std::max(0L, y1 - y0)));
        layout.applyGeometry(widget, frame, rootWidget);
    }
}

// Measures how tall the root would be at the given width, and only when the root is an input;
// otherwise it returns the root's current size. The root height's edit variable is switched to
// fittingSizeLevel and suggested 0, so the height shrinks as far as stronger constraints allow.
// Afterwards the edit variable is restored to inputPriority.
QSize LayoutEngine::fittingSize(ConstraintLayout& layout, int width) {
    if (!rootWidget) return {};
    solve(layout);
    Item& root = item(rootWidget);
    if (!root.input) return rootWidget->size();
    solver.suggestValue(root.width, width);
    solver.removeEditVariable(root.height);
    solver.addEditVariable(root.height, LayoutPriority::fittingSizeLevel);
    solver.suggestValue(root.height, 0);
    solver.updateVariables();
    for (int round = 0; round < 4; ++round) {
        bool moved = syncIntrinsic(layout, true);
        solver.updateVariables();
        if (!moved) break;
    }
    double height = root.height.value();
    solver.removeEditVariable(root.height);
    solver.addEditVariable(root.height, inputPriority);
    root.inputFrame = QRectF();  // suggest the real frame again on the next pass
    solver.updateVariables();
    // Rounds up while ignoring float noise: 120.0000001 gives 120 and 120.3 gives 121.
    return QSize(width, int(std::ceil(height - 1e-6)));
}

}  // namespace ui
