/*
 * Modifies the shared constraint data behind a handle. Each modifier loops over every data object
 * the handle holds, writes the field and reports the change to ConstraintLayout::shared();
 * activation goes through the same shared layout. Copies and joined handles hold the same data
 * pointers, so a change made through any of them is seen by all.
 */
#include "Widgets/Layout/LayoutConstraint.h"

#include "Widgets/Layout/ConstraintLayout.h"

namespace ui {

LayoutConstraint::LayoutConstraint(std::vector<std::shared_ptr<LayoutConstraintData>> list)
    : constraints(std::move(list)) {}

// Overrides the second attribute for the whole group, so equalTo(header).bottom() on edges()
// points all four edges at header's bottom.
LayoutConstraint& LayoutConstraint::secondAttribute(LayoutAttribute attribute) {
    for (auto& c : constraints) {
        c->secondAttribute = attribute;
        c->hasSecondAttribute = true;
        ConstraintLayout::shared().constraintChanged(*c);
    }
    return *this;
}

LayoutConstraint& LayoutConstraint::left() { return secondAttribute(LayoutAttribute::Left); }
LayoutConstraint& LayoutConstraint::right() { return secondAttribute(LayoutAttribute::Right); }
LayoutConstraint& LayoutConstraint::top() { return secondAttribute(LayoutAttribute::Top); }
LayoutConstraint& LayoutConstraint::bottom() { return secondAttribute(LayoutAttribute::Bottom); }
LayoutConstraint& LayoutConstraint::leading() { return secondAttribute(LayoutAttribute::Leading); }
LayoutConstraint& LayoutConstraint::trailing() { return secondAttribute(LayoutAttribute::Trailing); }
LayoutConstraint& LayoutConstraint::width() { return secondAttribute(LayoutAttribute::Width); }
LayoutConstraint& LayoutConstraint::height() { return secondAttribute(LayoutAttribute::Height); }
LayoutConstraint& LayoutConstraint::centerX() { return secondAttribute(LayoutAttribute::CenterX); }
LayoutConstraint& LayoutConstraint::centerY() { return secondAttribute(LayoutAttribute::CenterY); }

LayoutConstraint& LayoutConstraint::offset(double amount) {
    setConstant(amount);
    return *this;
}

LayoutConstraint& LayoutConstraint::inset(double amount) {
    setInset(amount);
    return *this;
}

// Notifies even when the factor is unchanged, unlike setConstant. Without a second item the engine
// leaves the multiplier out of the expression.
LayoutConstraint& LayoutConstraint::multipliedBy(double factor) {
    for (auto& c : constraints) {
        c->multiplier = factor;
        ConstraintLayout::shared().constraintChanged(*c);
    }
    return *this;
}

// dividedBy(4) stores a multiplier of 0.25.
LayoutConstraint& LayoutConstraint::dividedBy(double divisor) { return multipliedBy(1.0 / divisor); }

LayoutConstraint& LayoutConstraint::priority(double value) {
    setPriority(value);
    return *this;
}

void LayoutConstraint::activate() { setActive(true); }
void LayoutConstraint::deactivate() { setActive(false); }

void LayoutConstraint::setActive(bool active) {
    for (auto& c : constraints) ConstraintLayout::shared().setActive(c, active);
}

// Reads only the first data object; a handle with none reports false.
bool LayoutConstraint::isActive() const { return !constraints.empty() && constraints.front()->active; }

// Skips data already holding the value, so repeating the same constant reports no change.
void LayoutConstraint::setConstant(double constant) {
    for (auto& c : constraints) {
        if (c->constant == constant) continue;
        c->constant = constant;
        ConstraintLayout::shared().constraintChanged(*c);
    }
}

// The sign follows the edge so that a positive amount moves the frame inward from the related
// edges. inset(8) on edges() gives top and leading 8, and bottom and trailing -8; on size(), width
// and height get -16. Centres are reset to 0, which drops any earlier offset.
void LayoutConstraint::setInset(double amount) {
    for (auto& c : constraints) {
        double value = 0.0;
        switch (c->firstAttribute) {
        case LayoutAttribute::Left: case LayoutAttribute::Leading: case LayoutAttribute::Top: value = amount; break;
        case LayoutAttribute::Right: case LayoutAttribute::Trailing: case LayoutAttribute::Bottom: value = -amount; break;
        case LayoutAttribute::Width: case LayoutAttribute::Height: value = -2.0 * amount; break;
        case LayoutAttribute::CenterX: case LayoutAttribute::CenterY: value = 0.0; break;
        }
        if (c->constant == value) continue;
        c->constant = value;
        ConstraintLayout::shared().constraintChanged(*c);
    }
}

// An empty handle reads 0.0.
double LayoutConstraint::constant() const { return constraints.empty() ? 0.0 : constraints.front()->constant; }

void LayoutConstraint::setPriority(double value) {
    for (auto& c : constraints) {
        if (c->priority == value) continue;
        c->priority = value;
        ConstraintLayout::shared().constraintChanged(*c);
    }
}

// Copies both lists into a new handle without changing active state. The data objects are shared,
// not copied, and one present in both handles appears twice.
LayoutConstraint LayoutConstraint::operator+(const LayoutConstraint& other) const {
    auto list = constraints;
    list.insert(list.end(), other.constraints.begin(), other.constraints.end());
    return LayoutConstraint(std::move(list));
}

}  // namespace ui
