#pragma once

#include <vector>

namespace ui {

// Row heights with prefix sums (a Fenwick tree): the offset of a row, the row at an offset and
// a change of one height each cost O(log n), so a long table lays out a frame as fast as a
// short one.
class HeightIndex {
public:
    void reset(int count, double height);
    int count() const { return int(heights.size()); }
    double height(int index) const { return heights[index]; }
    void setHeight(int index, double height);
    // Sum of the heights before index.
    double offset(int index) const;
    double total() const { return offset(count()); }
    // The row that contains y (the last row when y is past the end; 0 when before it).
    int indexAt(double y) const;

private:
    std::vector<double> heights;
    std::vector<double> tree;  // 1-based
    int topBit = 0;
};

}  // namespace ui
