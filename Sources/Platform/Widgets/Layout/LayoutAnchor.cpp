/*
 * Builds constraint data from a fluent line. LayoutMaker starts an anchor with one attribute or a
 * group of them, and the anchor's attribute methods append more. A relation method then turns
 * every collected attribute into one LayoutConstraintData and returns them together in one
 * activated LayoutConstraint handle. Relations to a widget pair each attribute with the same
 * attribute of that widget, until the handle's own attribute methods change it. Relations to
 * numbers write one constant per attribute, taking the width or the height part by axis.
 */
#include "Widgets/Layout/LayoutAnchor.h"

#include "Widgets/Layout/ConstraintLayout.h"

namespace ui {

LayoutAnchor::LayoutAnchor(QWidget* item, std::vector<LayoutAttribute> attributes)
    : item(item), attributes(std::move(attributes)) {}

// Appends without checking for duplicates, so layout(v).top().edges() holds top twice and makes
// two top constraints.
LayoutAnchor& LayoutAnchor::add(LayoutAttribute attribute) {
    attributes.push_back(attribute);
    return *this;
}

LayoutAnchor& LayoutAnchor::left() { return add(LayoutAttribute::Left); }
LayoutAnchor& LayoutAnchor::right() { return add(LayoutAttribute::Right); }
LayoutAnchor& LayoutAnchor::top() { return add(LayoutAttribute::Top); }
LayoutAnchor& LayoutAnchor::bottom() { return add(LayoutAttribute::Bottom); }
LayoutAnchor& LayoutAnchor::leading() { return add(LayoutAttribute::Leading); }
LayoutAnchor& LayoutAnchor::trailing() { return add(LayoutAttribute::Trailing); }
LayoutAnchor& LayoutAnchor::width() { return add(LayoutAttribute::Width); }
LayoutAnchor& LayoutAnchor::height() { return add(LayoutAttribute::Height); }
LayoutAnchor& LayoutAnchor::centerX() { return add(LayoutAttribute::CenterX); }
LayoutAnchor& LayoutAnchor::centerY() { return add(LayoutAttribute::CenterY); }
LayoutAnchor& LayoutAnchor::edges() { return top().leading().bottom().trailing(); }
LayoutAnchor& LayoutAnchor::horizontalEdges() { return leading().trailing(); }
LayoutAnchor& LayoutAnchor::verticalEdges() { return top().bottom(); }
LayoutAnchor& LayoutAnchor::center() { return centerX().centerY(); }
LayoutAnchor& LayoutAnchor::size() { return width().height(); }

// Makes one data object per collected attribute, in collection order, all sharing the relation and
// second item. The second attribute starts equal to the first and is only marked present when a
// widget is given, so with a null widget the engine falls back to the constant or the parent. The
// whole group is activated before it is returned.
LayoutConstraint LayoutAnchor::make(LayoutRelation relation, QWidget* other) const {
    std::vector<std::shared_ptr<LayoutConstraintData>> list;
    for (LayoutAttribute attribute : attributes) {
        auto c = std::make_shared<LayoutConstraintData>();
        c->firstItem = item;
        c->firstAttribute = attribute;
        c->secondItem = other;
        c->hasSecondItem = other != nullptr;
        c->secondAttribute = attribute;
        c->hasSecondAttribute = other != nullptr;
        c->relation = relation;
        list.push_back(c);
    }
    LayoutConstraint constraint(std::move(list));
    constraint.activate();
    return constraint;
}

// Reuses make with no second widget, then writes each constant by axis: Top, Bottom, CenterY and
// Height take the height, and every other attribute takes the width. For
// size().equalTo(QSizeF(100, 40)), Width gets 100 and Height gets 40. For center() with (10, 5),
// CenterX gets 10 and CenterY gets 5. The multiplier stays 1.0.
LayoutConstraint LayoutAnchor::makeConstant(LayoutRelation relation, double width, double height) const {
    LayoutConstraint constraint = make(relation, nullptr);
    for (auto& c : constraint.items()) {
        bool vertical = c->firstAttribute == LayoutAttribute::Height || c->firstAttribute == LayoutAttribute::Top ||
                        c->firstAttribute == LayoutAttribute::Bottom || c->firstAttribute == LayoutAttribute::CenterY;
        c->constant = vertical ? height : width;
    }
    return constraint;
}

LayoutConstraint LayoutAnchor::equalTo(QWidget* other) const { return make(LayoutRelation::Equal, other); }
LayoutConstraint LayoutAnchor::lessThanOrEqualTo(QWidget* other) const { return make(LayoutRelation::LessOrEqual, other); }
LayoutConstraint LayoutAnchor::greaterThanOrEqualTo(QWidget* other) const { return make(LayoutRelation::GreaterOrEqual, other); }

// A single number goes to both axes, so edges().equalTo(8) adds 8 to each of the parent's same
// edges; bottom and trailing therefore end 8 past the parent's, not inside it.
LayoutConstraint LayoutAnchor::equalTo(double value) const { return makeConstant(LayoutRelation::Equal, value, value); }
LayoutConstraint LayoutAnchor::lessThanOrEqualTo(double value) const { return makeConstant(LayoutRelation::LessOrEqual, value, value); }
LayoutConstraint LayoutAnchor::greaterThanOrEqualTo(double value) const { return makeConstant(LayoutRelation::GreaterOrEqual, value, value); }

LayoutConstraint LayoutAnchor::equalTo(QSizeF size) const { return makeConstant(LayoutRelation::Equal, size.width(), size.height()); }
LayoutConstraint LayoutAnchor::lessThanOrEqualTo(QSizeF size) const {
    return makeConstant(LayoutRelation::LessOrEqual, size.width(), size.height());
}
LayoutConstraint LayoutAnchor::greaterThanOrEqualTo(QSizeF size) const {
    return makeConstant(LayoutRelation::GreaterOrEqual, size.width(), size.height());
}

}  // namespace ui
