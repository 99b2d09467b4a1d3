#pragma once

#include "Widgets/Layout/LayoutConstraint.h"

#include <QPointF>
#include <QSizeF>

#include <initializer_list>
#include <vector>

namespace ui {

// One or more attributes of a widget, waiting for their relation:
// layout(view).top().greaterThanOrEqualTo(header).bottom().offset(8).
// The relation is made and activated by equalTo / lessThanOrEqualTo / greaterThanOrEqualTo.
class LayoutAnchor {
public:
    LayoutAnchor(QWidget* item, std::vector<LayoutAttribute> attributes);

    // Adds attributes to the same line: layout(v).top().bottom().equalTo(parent).
    LayoutAnchor& left();
    LayoutAnchor& right();
    LayoutAnchor& top();
    LayoutAnchor& bottom();
    LayoutAnchor& leading();
    LayoutAnchor& trailing();
    LayoutAnchor& width();
    LayoutAnchor& height();
    LayoutAnchor& centerX();
    LayoutAnchor& centerY();
    LayoutAnchor& edges();
    LayoutAnchor& horizontalEdges();
    LayoutAnchor& verticalEdges();
    LayoutAnchor& center();
    LayoutAnchor& size();

    // To the same attributes of another widget (pick others with .top() etc. afterwards).
    LayoutConstraint equalTo(QWidget* other) const;
    LayoutConstraint lessThanOrEqualTo(QWidget* other) const;
    LayoutConstraint greaterThanOrEqualTo(QWidget* other) const;
    // To a constant: a size, or an edge/centre relative to the parent's same attribute.
    LayoutConstraint equalTo(double value) const;
    LayoutConstraint lessThanOrEqualTo(double value) const;
    LayoutConstraint greaterThanOrEqualTo(double value) const;
    // (ints too: a literal 0 would otherwise also match a widget pointer)
    LayoutConstraint equalTo(int value) const { return equalTo(double(value)); }
    LayoutConstraint lessThanOrEqualTo(int value) const { return lessThanOrEqualTo(double(value)); }
    LayoutConstraint greaterThanOrEqualTo(int value) const { return greaterThanOrEqualTo(double(value)); }
    // size(): width and height; center(): centre offsets from the parent's centre.
    LayoutConstraint equalTo(QSizeF size) const;
    LayoutConstraint lessThanOrEqualTo(QSizeF size) const;
    LayoutConstraint greaterThanOrEqualTo(QSizeF size) const;

private:
    LayoutAnchor& add(LayoutAttribute attribute);
    LayoutConstraint make(LayoutRelation relation, QWidget* other) const;
    LayoutConstraint makeConstant(LayoutRelation relation, double width, double height) const;

    QWidget* item;
    std::vector<LayoutAttribute> attributes;
};

// The start of a line: layout(view).leading()... or a group: edges, horizontalEdges
// (leading, trailing), verticalEdges (top, bottom), center, size.
class LayoutMaker {
public:
    explicit LayoutMaker(QWidget* item) : item(item) {}

    LayoutAnchor left() const { return {item, {LayoutAttribute::Left}}; }
    LayoutAnchor right() const { return {item, {LayoutAttribute::Right}}; }
    LayoutAnchor top() const { return {item, {LayoutAttribute::Top}}; }
    LayoutAnchor bottom() const { return {item, {LayoutAttribute::Bottom}}; }
    LayoutAnchor leading() const { return {item, {LayoutAttribute::Leading}}; }
    LayoutAnchor trailing() const { return {item, {LayoutAttribute::Trailing}}; }
    LayoutAnchor width() const { return {item, {LayoutAttribute::Width}}; }
    LayoutAnchor height() const { return {item, {LayoutAttribute::Height}}; }
    LayoutAnchor centerX() const { return {item, {LayoutAttribute::CenterX}}; }
    LayoutAnchor centerY() const { return {item, {LayoutAttribute::CenterY}}; }

    LayoutAnchor edges() const {
        return {item, {LayoutAttribute::Top, LayoutAttribute::Leading, LayoutAttribute::Bottom, LayoutAttribute::Trailing}};
    }
    LayoutAnchor horizontalEdges() const { return {item, {LayoutAttribute::Leading, LayoutAttribute::Trailing}}; }
    LayoutAnchor verticalEdges() const { return {item, {LayoutAttribute::Top, LayoutAttribute::Bottom}}; }
    LayoutAnchor center() const { return {item, {LayoutAttribute::CenterX, LayoutAttribute::CenterY}}; }
    LayoutAnchor size() const { return {item, {LayoutAttribute::Width, LayoutAttribute::Height}}; }

private:
    QWidget* item;
};

inline LayoutMaker layout(QWidget* item) { return LayoutMaker(item); }

}  // namespace ui
