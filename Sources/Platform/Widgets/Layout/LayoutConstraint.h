#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace ui {

class LayoutEngine;

// An edge or size of a widget's frame. Leading and trailing are left and right: the app is
// laid out left to right.
enum class LayoutAttribute { Left, Right, Top, Bottom, Leading, Trailing, Width, Height, CenterX, CenterY };

enum class LayoutRelation { Equal, LessOrEqual, GreaterOrEqual };

// Layout priorities: 1000 is required, a higher number wins, 50 only guides a fitting size.
namespace LayoutPriority {
constexpr double required = 1000.0;
constexpr double defaultHigh = 750.0;
constexpr double defaultLow = 250.0;
constexpr double fittingSizeLevel = 50.0;
}  // namespace LayoutPriority

// One relation: first.firstAttribute (relation) second.secondAttribute * multiplier + constant.
// Without a second item the relation is to the constant alone (sizes) or, for an edge or a
// centre, to the same attribute of the first item's parent.
struct LayoutConstraintData {
    QPointer<QWidget> firstItem;
    LayoutAttribute firstAttribute = LayoutAttribute::Left;
    QPointer<QWidget> secondItem;
    bool hasSecondItem = false;  // tells a destroyed second item from none
    LayoutAttribute secondAttribute = LayoutAttribute::Left;
    bool hasSecondAttribute = false;  // false: a constant (size) or the parent (edge)
    LayoutRelation relation = LayoutRelation::Equal;
    double multiplier = 1.0;
    double constant = 0.0;
    double priority = LayoutPriority::required;
    bool active = false;
    uint64_t order = 0;  // creation order, so solving is deterministic
    LayoutEngine* engine = nullptr;  // where it is installed (kept by the layout)
};

// A handle to one or more constraints made by one line (`edges()` makes four). Copies share
// the constraints. Modifiers return the handle so a line reads left to right; every change
// relayouts on the next turn of the event loop (or at layoutIfNeeded).
class LayoutConstraint {
public:
    LayoutConstraint() = default;
    explicit LayoutConstraint(std::vector<std::shared_ptr<LayoutConstraintData>> constraints);

    // Picks the second item's attribute: equalTo(header).bottom().
    LayoutConstraint& left();
    LayoutConstraint& right();
    LayoutConstraint& top();
    LayoutConstraint& bottom();
    LayoutConstraint& leading();
    LayoutConstraint& trailing();
    LayoutConstraint& width();
    LayoutConstraint& height();
    LayoutConstraint& centerX();
    LayoutConstraint& centerY();

    LayoutConstraint& offset(double amount);  // the constant of every constraint
    LayoutConstraint& inset(double amount);   // +x on leading/top, −x on trailing/bottom, −2x on sizes
    LayoutConstraint& multipliedBy(double factor);
    LayoutConstraint& dividedBy(double divisor);
    LayoutConstraint& priority(double value);

    void activate();
    void deactivate();
    void setActive(bool active);
    bool isActive() const;

    void setConstant(double constant);  // as offset()
    void setInset(double amount);       // as inset()
    double constant() const;            // of the first constraint
    void setPriority(double value);

    bool isNull() const { return constraints.empty(); }
    const std::vector<std::shared_ptr<LayoutConstraintData>>& items() const { return constraints; }
    // Joins two handles so they switch together.
    LayoutConstraint operator+(const LayoutConstraint& other) const;

private:
    LayoutConstraint& secondAttribute(LayoutAttribute attribute);
    std::vector<std::shared_ptr<LayoutConstraintData>> constraints;
};

}  // namespace ui
