#pragma once

#include "Widgets/Layout/LayoutConstraint.h"
#include "Widgets/Layout/Solver.h"

#include <QPointer>
#include <QRectF>

#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ui {

class ConstraintLayout;

// The solver of one layout root: frames of the region's widgets in the root's coordinates.
// Widgets the region's constraints name but does not own (the root itself, outside widgets)
// enter as edit variables just below required, fed from their current frames.
class LayoutEngine {
public:
    // Stronger than every layout priority a constraint may have short of required.
    static constexpr double inputPriority = 999.5;

    explicit LayoutEngine(QWidget* root);
    ~LayoutEngine();

    QWidget* root() const { return rootWidget; }
    // Installs exactly these constraints (the active ones of this region).
    void setConstraints(const std::vector<std::shared_ptr<LayoutConstraintData>>& list);
    // A constraint's constant, priority, multiplier or attribute changed.
    void constraintChanged(LayoutConstraintData* constraint);
    // Solves and places the widgets.
    void update(ConstraintLayout& layout);
    QSize fittingSize(ConstraintLayout& layout, int width);

    // Whether an event on this widget may move this region's frames: its root, a widget its
    // constraints name, or the parent of one (which hears of content size changes).
    bool involves(QWidget* widget) const;
    void setNeedsUpdate() { needsUpdate = true; }
    bool isUpdateNeeded() const { return needsUpdate; }

private:
    struct Item {
        QPointer<QWidget> widget;
        cassowary::Variable left, top, width, height;
        bool constrained = false;
        bool input = false;  // edit variables installed
        bool solved = false;  // its width has been solved once (heightForWidth may use it)
        QRectF inputFrame;
        // intrinsic size, per axis (0 horizontal, 1 vertical)
        cassowary::Constraint hug[2], compress[2];
        double intrinsic[2] = {-1, -1};
        double hugPriority[2] = {0, 0}, compressPriority[2] = {0, 0};
    };
    struct Installed {
        std::shared_ptr<LayoutConstraintData> data;
        cassowary::Constraint constraint;  // null when refused
        // what the constraint was built from, besides its constant
        QWidget* second = nullptr;
        LayoutAttribute secondAttribute = LayoutAttribute::Left;
        bool toSecond = false;
        LayoutRelation relation = LayoutRelation::Equal;
        double multiplier = 1.0, priority = 0.0, constant = 0.0;
        LayoutAttribute firstAttribute = LayoutAttribute::Left;
    };

    Item& item(QWidget* widget);
    cassowary::Expression expression(QWidget* widget, LayoutAttribute attribute);
    void install(Installed& entry);
    void uninstall(Installed& entry);
    void refreshRoles();
    // A required constraint left out comes back once the one it conflicted with has gone.
    void retryRefused();
    void setInput(Item& entry, bool input);
    void clearIntrinsic(Item& entry);
    bool syncInputs();
    bool syncIntrinsic(ConstraintLayout& layout, bool useSolvedWidth);
    void solve(ConstraintLayout& layout);
    QPointF originInRoot(QWidget* widget) const;
    QRectF frameInRoot(QWidget* widget) const;

    QPointer<QWidget> rootWidget;
    cassowary::Solver solver;
    std::unordered_map<QWidget*, std::unique_ptr<Item>> items;
    std::map<uint64_t, Installed> installed;  // by creation order
    std::vector<std::shared_ptr<LayoutConstraintData>> changed;
    std::unordered_set<QWidget*> parents;
    bool needsUpdate = true;
};

}  // namespace ui
