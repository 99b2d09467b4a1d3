/*
 * Stores row heights beside a 1-based Fenwick tree of partial sums. setHeight pushes a difference
 * up the tree, offset sums down it, and indexAt descends by powers of two from topBit.
 */
#include "HeightIndex.h"

#include <QtGlobal>

namespace ui {

void HeightIndex::reset(int count, double height) {
    heights.assign(count, height);
    tree.assign(count + 1, 0.0);
    // O(n) build: each node adds its total into its parent. For count 3 and height h: tree[1]=h,
    // tree[2]=2h, tree[3]=h.
    for (int i = 1; i <= count; ++i) {
        tree[i] += height;
        const int parent = i + (i & -i);
        if (parent <= count) tree[parent] += tree[i];
    }
    topBit = 1;
    while (topBit * 2 <= count) topBit *= 2;
}

void HeightIndex::setHeight(int index, double height) {
    Q_ASSERT(index >= 0 && index < count());
    const double delta = height - heights[index];
    if (delta == 0) return;
    heights[index] = height;
    for (int i = index + 1; i < int(tree.size()); i += i & -i) tree[i] += delta;
}

double HeightIndex::offset(int index) const {
    Q_ASSERT(index >= 0 && index <= count());
    double sum = 0;
    for (int i = index; i > 0; i -= i & -i) sum += tree[i];
    return sum;
}

int HeightIndex::indexAt(double y) const {
    if (heights.empty()) return -1;
    if (y <= 0) return 0;
    // Walk down the tree for the largest prefix whose sum stays at or below y.
    int position = 0;
    double remaining = y;
    for (int step = topBit; step > 0; step /= 2) {
        const int next = position + step;
        if (next < int(tree.size()) && tree[next] <= remaining) {
            position = next;
            remaining -= tree[next];
        }
    }
    // For heights 10,10,10 and y 15, step 2 skips (20>15) and step 1 takes tree[1]=10, so row 1. A
    // y of exactly 10 also lands on row 1.
    return std::min(position, count() - 1);
}

}  // namespace ui
