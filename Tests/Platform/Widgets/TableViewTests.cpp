/*
 * Drives ui::TableView against Source, a data source that holds its rows as strings per section
 * and records every cell request, selection, move and end of reordering, so each test can check
 * what the table asked of it. Fixture builds a shown 240×400 table over Source with TextCell
 * registered. Cells are dequeued from registered classes, sized by heightForWidth or by their own
 * constraints, and recycled while the table scrolls. HeightIndex, which holds running row offsets,
 * is tested on its own. The remaining tests cover clicks, long presses, the context menu,
 * scrolling to a row, paging keys and the scroll indicator.
 */
#include "EventLoop.h"
#include "KeyboardInput.h"

#include "Widgets/HeightIndex.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/Label.h"
#include "Widgets/ScrollIndicator.h"
#include "Widgets/TableView.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A self-sizing cell: its height follows its text at the table's width.
class TextCell : public ui::TableViewCell {
    Q_OBJECT
public:
    // The label is a child of the cell. Setting 0 lines lets its text wrap without limit.
    explicit TextCell(QWidget* parent = nullptr) : ui::TableViewCell(parent), label(new ui::Label(this)) {
        label->setNumberOfLines(0);
    }
    void setText(const QString& text) { label->setText(text); }
    bool hasHeightForWidth() const override { return true; }
    // Adds 10 pixels of margin on each side (w - 20) and 8 above and below (+16), the same margins
    // layoutSubviews applies.
    int heightForWidth(int w) const override { return label->heightForWidth(w - 20) + 16; }
    // Counts recyclings, so a test can tell that a cell was reused rather than newly built.
    void prepareForReuse() override { ++reuses; }
    ui::Label* label;
    int reuses = 0;

protected:
    void layoutSubviews() override { label->setGeometry(10, 8, width() - 20, height() - 16); }
};

// Never registered by Fixture. It serves only to check that dequeueCell refuses a class it cannot
// make.
class OtherCell : public ui::TableViewCell {
    Q_OBJECT
public:
    using ui::TableViewCell::TableViewCell;
};

struct Source : ui::TableViewDataSource {
    std::vector<std::vector<QString>> sections;
    int cellRequests = 0;
    std::vector<ui::IndexPath> selectedRows;
    std::vector<std::pair<ui::IndexPath, ui::IndexPath>> moves;
    int reorderEnds = 0;

    int numberOfSections(ui::TableView&) override { return int(sections.size()); }
    // Indexes sections directly, so the table must ask only for sections below numberOfSections.
    int numberOfRows(ui::TableView&, int section) override { return int(sections[section].size()); }
    ui::TableViewCell* cellForRow(ui::TableView& table, const ui::IndexPath& path) override {
        ++cellRequests;
        // Fixture registers TextCell, so this dequeue yields one. A reused cell simply has its
        // text replaced.
        auto* cell = table.dequeueCell<TextCell>();
        cell->setText(sections[path.section][path.row]);
        return cell;
    }
    // Headers exist only with more than one section: a single-section table starts its rows at y
    // 0, while the two-section test expects 30 above each section.
    double heightForHeader(ui::TableView&, int) override { return sections.size() > 1 ? 30 : 0; }
    QWidget* viewForHeader(ui::TableView&, int section) override {
        auto* header = new ui::Label;
        header->setText(QStringLiteral("Section %1").arg(section));
        return header;
    }
    void didSelectRow(ui::TableView&, const ui::IndexPath& path) override { selectedRows.push_back(path); }
    // Two actions. The test checks their count, the first title, and that the second one carries
    // an icon.
    std::vector<ui::ContextMenuAction> contextMenuActions(ui::TableView&, const ui::IndexPath&) override {
        return {{QStringLiteral("Copy"), QStringLiteral("doc.on.doc"), false, {}},
                {QStringLiteral("Delete"), QStringLiteral("trash"), true, {}}};
    }
    bool canMoveRow(ui::TableView&, const ui::IndexPath&) override { return true; }
    // Applies the move to the model as the table reports it: erase, then insert at to.row. Moving
    // row 1 to row 4 in 0..5 gives 0,2,3,4,1,5, so row 4 then shows Row 1.
    void moveRow(ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& to) override {
        moves.push_back({from, to});
        auto& rows = sections[from.section];
        const QString moved = rows[from.row];
        rows.erase(rows.begin() + from.row);
        rows.insert(rows.begin() + to.row, moved);
    }
    void didEndReordering(ui::TableView&) override { ++reorderEnds; }
};

QString rowText(int i) {
    // Heights vary: every third row wraps onto several lines.
    return i % 3 == 0 ? QStringLiteral("Row %1 with a long text that wraps over a few lines at this width").arg(i)
                      : QStringLiteral("Row %1").arg(i);
}

struct Fixture {
    Source source;
    ui::TableView table;
    explicit Fixture(int rows, int sections = 1) {
        for (int s = 0; s < sections; ++s) {
            source.sections.emplace_back();
            for (int i = 0; i < rows; ++i) source.sections.back().push_back(rowText(i));
        }
        // The cell class is registered before the data source is set, so the first layout can
        // already dequeue cells.
        table.resize(240, 400);
        table.registerCell<TextCell>();
        table.setDataSource(&source);
        table.show();
    }
};

}  // namespace

TEST(HeightIndex, OffsetsAndLookupsFollowEveryChange) {
    ui::HeightIndex index;
    // Five rows of 10. Raising row 2 to 30 makes the offsets 0, 10, 20, 50, 60 and the total 70.
    index.reset(5, 10);
    index.setHeight(2, 30);
    struct Case {
        double y;
        int row;
    };
    // A boundary belongs to the row that starts there (10 gives row 1, 50 gives row 3). A negative
    // y clamps to row 0, and a y past the end clamps to the last row, 4.
    for (auto [y, row] : {Case{-1, 0}, Case{0, 0}, Case{9.9, 0}, Case{10, 1}, Case{20, 2}, Case{49.9, 2}, Case{50, 3},
                          Case{69.9, 4}, Case{500, 4}}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(index.indexAt(y), row);
    }
    EXPECT_EQ(index.offset(3), 50);
    EXPECT_EQ(index.total(), 70);
}

TEST(TableView, BuildsOnlyTheVisibleCellsAndReusesThemWhileScrolling) {
    Fixture f(1000);
    const int visible = f.table.visibleCellCount();
    EXPECT_GT(visible, 3);
    EXPECT_LT(visible, 30);
    // The first layout measures rows estimated at another height, so one or two more may be built.
    EXPECT_LE(f.table.builtCellCount(), visible + 2);

    // Forty steps of 150 scroll about 6,000 pixels through the list.
    for (int step = 0; step < 40; ++step) f.table.setContentOffset(f.table.contentOffset() + 150);
    f.table.scrollToRow({0, 999}, ui::ScrollPosition::bottom, false);
    // Scrolling through hundreds of rows builds at most a viewport's worth more.
    EXPECT_LE(f.table.builtCellCount(), visible * 2 + 2);
    const auto rows = f.table.indexPathsForVisibleRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().row, 999);
    // cellForRow returns the built cell of a visible row. A null here would mean row 999 is not on
    // screen.
    auto* last = qobject_cast<TextCell*>(f.table.cellForRow({0, 999}));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->label->text(), rowText(999));  // a reused cell shows its new row
    EXPECT_GT(last->reuses, 0);
}

TEST(TableView, RowsTakeTheHeightTheirCellsAskFor) {
    Fixture f(30);
    for (int row : {0, 1, 3, 4}) {
        SCOPED_TRACE(row);
        auto* cell = f.table.cellForRow({0, row});
        ASSERT_NE(cell, nullptr);
        // Each row's height equals what its cell's heightForWidth returns at the viewport width.
        EXPECT_EQ(f.table.rectForRow({0, row}).height(), cell->heightForWidth(f.table.viewport()->width()));
        EXPECT_EQ(cell->geometry(), f.table.rectForRow({0, row}));
    }
    EXPECT_GT(f.table.rectForRow({0, 0}).height(), f.table.rectForRow({0, 1}).height());
    // Rows follow each other without gaps.
    EXPECT_EQ(f.table.rectForRow({0, 1}).top(), f.table.rectForRow({0, 0}).bottom() + 1);
}

TEST(TableView, ScrollsARowToTheTopOrTheBottom) {
    Fixture f(200);
    f.table.scrollToRow({0, 120}, ui::ScrollPosition::top, false);
    EXPECT_EQ(f.table.rectForRow({0, 120}).top(), 0);
    f.table.scrollToRow({0, 150}, ui::ScrollPosition::bottom, false);
    EXPECT_EQ(f.table.rectForRow({0, 150}).bottom() + 1, f.table.viewport()->height());
    // Row 500 does not exist among 200 rows, so the offset must stay where row 150 left it.
    f.table.scrollToRow({0, 500}, ui::ScrollPosition::top, false);  // out of range: nothing
    EXPECT_EQ(f.table.rectForRow({0, 150}).bottom() + 1, f.table.viewport()->height());
}

// Rows far shorter than their estimate: near the end of the list each layout measures the rows
// it shows, whose shrinking pulls the bottom above the offset, and lays out again, until the rows
// fill the view without a gap.
TEST(TableView, RowsFarShorterThanTheirEstimateSettleAtTheEndWithoutAGap) {
    struct TinyRows : Source {
        // Every row measures 2 against an estimate of 400, so the first content height of 3000 ×
        // 400 shrinks sharply as rows are measured.
        double heightForRow(ui::TableView&, const ui::IndexPath&) override { return 2; }
    } source;
    source.sections.emplace_back();
    for (int i = 0; i < 3000; ++i) source.sections.back().push_back(QStringLiteral("Row %1").arg(i));
    ui::TableView table;
    table.resize(240, 400);
    table.registerCell<TextCell>();
    table.setEstimatedRowHeight(400);
    table.setDataSource(&source);
    table.show();
    // Jumps to the estimated end, which lies far below where the measured rows actually end.
    table.setContentOffset(table.contentHeight());
    const int viewHeight = table.viewport()->height();
    const auto fillsTheView = [&] {
        const auto rows = table.indexPathsForVisibleRows();
        // The view counts as full when the first visible row starts at or above the top and the
        // last one reaches the bottom.
        if (rows.empty() || table.rectForRow(rows.front()).top() > 0 || table.rectForRow(rows.back()).bottom() + 1 < viewHeight)
            return false;
        for (std::size_t k = 1; k < rows.size(); ++k)
            if (rows[k].row != rows[k - 1].row + 1 || table.rectForRow(rows[k]).top() != table.rectForRow(rows[k - 1]).bottom() + 1)
                return false;
        return true;
    };
    // Polls for up to 30000 ms while the repeated layouts settle.
    EXPECT_TRUE(waitUntil(fillsTheView, 30000)) << table.indexPathsForVisibleRows().size() << " rows shown";
    EXPECT_GE(table.contentOffset(), 0);
    EXPECT_LE(table.contentOffset() + viewHeight, table.contentHeight());
}

TEST(TableView, SectionsHaveHeadersAndClickSelectsARow) {
    Fixture f(3, 2);
    EXPECT_EQ(f.table.numberOfSections(), 2);
    EXPECT_EQ(f.table.rectForRow({0, 0}).top(), 30);  // under the first header
    const QRect second = f.table.rectForRow({1, 0});
    // The second section starts below row {0, 2} after the second 30-pixel header.
    EXPECT_EQ(second.top(), f.table.rectForRow({0, 2}).bottom() + 1 + 30);
    // Clicking the middle of row {1, 0} must select it once, both in the source and on the cell.
    QTest::mouseClick(f.table.viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(f.source.selectedRows.size(), 1u);
    EXPECT_EQ(f.source.selectedRows[0], (ui::IndexPath{1, 0}));
    EXPECT_TRUE(f.table.cellForRow({1, 0})->isSelected());
}

TEST(TableView, DequeueOfAnotherClassGivesNothing) {
    Fixture f(1);
    EXPECT_EQ(f.table.dequeueCell<OtherCell>(), nullptr);  // not registered
    // Registers a factory under OtherCell's identifier that builds a TextCell. The dequeue still
    // gives null because the object it makes is not an OtherCell.
    f.table.registerCell(ui::cellIdentifier<OtherCell>(), [](QWidget* p) { return new TextCell(p); });
    EXPECT_EQ(f.table.dequeueCell<OtherCell>(), nullptr);  // registered, but makes another class
}

TEST(TableView, ContextMenuListsTheRowsActions) {
    Fixture f(5);
    QMenu* menu = f.table.showContextMenu({0, 1}, QPoint(10, 10));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Copy"));
    EXPECT_FALSE(menu->actions()[1]->icon().isNull());
    // Closes the menu so it does not stay open after the test.
    menu->close();
}

TEST(TableView, LongPressAndDragMovesARow) {
    Fixture f(6);
    f.table.setReorderEnabled(true);
    const QPoint from = f.table.rectForRow({0, 1}).center();
    // The drop point lies inside row 4, below its centre.
    const QPoint to = f.table.rectForRow({0, 4}).center() + QPoint(0, 5);
    QTest::mousePress(f.table.viewport(), Qt::LeftButton, {}, from);
    // Holding the press for 650 ms makes it a long press before the drag starts.
    QTest::qWait(650);  // the long press
    // A move with the left button held is sent straight to the viewport to drag the picked-up row.
    QMouseEvent move(QEvent::MouseMove, to, f.table.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.table.viewport(), &move);
    QTest::mouseRelease(f.table.viewport(), Qt::LeftButton, {}, to);
    ASSERT_EQ(f.source.moves.size(), 1u);
    EXPECT_EQ(f.source.moves[0].first, (ui::IndexPath{0, 1}));
    EXPECT_EQ(f.source.moves[0].second, (ui::IndexPath{0, 4}));
    EXPECT_EQ(f.source.reorderEnds, 1);
    // The cell shown at row 4 now carries the text that row 1 had, as the model's move predicts.
    EXPECT_EQ(qobject_cast<TextCell*>(f.table.cellForRow({0, 4}))->label->text(), rowText(1));
}

namespace {
// A cell sized by the constraints of its content: a wrapping label with 12 above and below.
class ConstrainedCell : public ui::TableViewCell {
    Q_OBJECT
public:
    explicit ConstrainedCell(QWidget* parent = nullptr) : ui::TableViewCell(parent), label(new ui::Label(this)) {
        label->setNumberOfLines(0);
        // Insets the label by 12 on every side, so the row height is the label's height plus 24.
        ui::layout(label).edges().equalTo(this).inset(12);
    }
    ui::Label* label;
};

struct ConstrainedRows : ui::TableViewDataSource {
    // Only section 0 is used by the test, with three rows; row 1 holds the long text.
    int numberOfRows(ui::TableView&, int) override { return 3; }
    ui::TableViewCell* cellForRow(ui::TableView& table, const ui::IndexPath& path) override {
        auto* cell = table.dequeueCell<ConstrainedCell>();
        cell->label->setText(path.row == 1 ? QStringLiteral("a long line of text that has to wrap at this narrow width, twice or more")
                                           : QStringLiteral("short"));
        return cell;
    }
};
}  // namespace

TEST(TableView, CellsWithConstraintsSizeThemselves) {
    ConstrainedRows rows;
    ui::TableView table;
    table.resize(200, 400);
    table.registerCell<ConstrainedCell>();
    table.setDataSource(&rows);
    table.show();
    auto* shortCell = qobject_cast<ConstrainedCell*>(table.cellForRow({0, 0}));
    auto* longCell = qobject_cast<ConstrainedCell*>(table.cellForRow({0, 1}));
    ASSERT_TRUE(shortCell && longCell);
    const int width = table.viewport()->width();
    EXPECT_EQ(table.rectForRow({0, 0}).height(), shortCell->label->heightForWidth(width - 24) + 24);
    EXPECT_EQ(table.rectForRow({0, 1}).height(), longCell->label->heightForWidth(width - 24) + 24);
    // Expanding both heights, this means the long label is more than twice as tall as the short
    // one, so it wraps over more than two lines.
    EXPECT_GT(table.rectForRow({0, 1}).height(), table.rectForRow({0, 0}).height() * 2 - 24);
}

TEST(TableView, AClickGivesItThePagingKeysAndAnIndicatorShowsWhereItIsWhileItMoves) {
    // 5,000 rows of mixed heights behind a field that holds the keys first, as a tab's input bar does.
    QWidget window;
    window.resize(240, 460);
    auto* field = new QLineEdit(&window);
    field->setGeometry(0, 420, 240, 40);
    Source source;
    source.sections.emplace_back();
    for (int i = 0; i < 5000; ++i) source.sections.back().push_back(rowText(i));
    auto* table = new ui::TableView(&window);
    table->setGeometry(0, 0, 240, 400);
    // Hides the scroll bar so that the indicator below is the only display of the position.
    table->setShowsVerticalScrollIndicator(false);
    table->registerCell<TextCell>();
    table->setDataSource(&source);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    // Found among the table's children, and hidden while nothing moves.
    auto* indicator = table->findChild<ui::ScrollIndicator*>();
    ASSERT_NE(indicator, nullptr);
    EXPECT_FALSE(indicator->isVisible());

    // Keys go to the window while the field has focus, so End must not scroll the table.
    keyboard::press(&window, Qt::Key_End);
    EXPECT_EQ(table->contentOffset(), 0) << "the keys belong to the focused field until the list is clicked";
    QTest::mouseClick(table->cellForRow({0, 1}), Qt::LeftButton);
    ASSERT_TRUE(table->hasFocus());
    EXPECT_FALSE(indicator->isVisible()) << "nothing moved yet";

    keyboard::press(&window, Qt::Key_PageDown);
    // PageDown scrolls by exactly one viewport height and shows the indicator.
    EXPECT_EQ(table->contentOffset(), table->viewport()->height());
    EXPECT_TRUE(indicator->isVisible());
    keyboard::press(&window, Qt::Key_End);
    ASSERT_FALSE(table->indexPathsForVisibleRows().empty());
    EXPECT_EQ(table->indexPathsForVisibleRows().back().row, 4999) << "End reaches the last row";
    EXPECT_EQ(table->contentOffset(), table->verticalScrollBar()->maximum());
    EXPECT_EQ(indicator->handleRect().bottom(), indicator->height() - 1) << "the handle sits at the bottom";
    // With 5,000 rows the content is far taller than the view, so the handle takes under a quarter
    // of the indicator.
    EXPECT_LT(indicator->handleRect().height(), indicator->height() / 4);
    keyboard::press(&window, Qt::Key_PageUp);
    EXPECT_LT(table->contentOffset(), table->verticalScrollBar()->maximum());
    keyboard::press(&window, Qt::Key_Home);
    EXPECT_EQ(table->contentOffset(), 0);
    EXPECT_EQ(table->indexPathsForVisibleRows().front().row, 0);
    EXPECT_EQ(indicator->handleRect().top(), 0);
    // Once scrolling stops, the indicator hides itself after a while, and waitUntil polls until it
    // does.
    EXPECT_TRUE(waitUntil([&] { return !indicator->isVisible(); })) << "the indicator goes once the list rests";

    // With a modifier the key is someone else's.
    keyboard::press(&window, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End is left alone, so the offset stays at 0.
    EXPECT_EQ(table->contentOffset(), 0);
}

#include "TableViewTests.moc"
