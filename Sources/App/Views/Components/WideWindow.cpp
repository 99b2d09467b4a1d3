#include "WideWindow.h"

#include "Widgets/Layout/ConstraintLayout.h"

#include <QEvent>

#include <cmath>

namespace widewindow {

namespace {
// Watches a grid's size and refits its items to two columns.
class TwoColumnFitter : public QObject {
public:
    explicit TwoColumnFitter(ui::CollectionView* grid) : QObject(grid), grid(grid) { grid->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == grid && event->type() == QEvent::Resize) fit();
        return false;
    }

private:
    void fit() {
        ui::FlowLayout flow = grid->flowLayout();
        const double free = grid->width() - flow.sectionInset.left() - flow.sectionInset.right() - flow.minimumInteritemSpacing;
        const double width = std::floor(free / 2);
        if (width <= 0 || width == flow.itemSize.width()) return;
        flow.itemSize.setWidth(width);
        grid->setFlowLayout(flow);
    }

    ui::CollectionView* grid;
};
}  // namespace

void layoutColumn(QWidget* view, QWidget* container, double inset) {
    // Just below required: the container's edges give way only to the column's width.
    ui::layout(view).horizontalEdges().equalTo(container).inset(inset).priority(ui::LayoutPriority::required - 1);
    ui::layout(view).width().lessThanOrEqualTo(maximumColumnWidth - 2 * inset);
    ui::layout(view).centerX().equalTo(container);
}

void keepTwoColumns(ui::CollectionView* grid) { new TwoColumnFitter(grid); }

}  // namespace widewindow
