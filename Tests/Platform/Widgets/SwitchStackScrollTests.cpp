/*
 * Checks three widgets on their own: a Switch that reports only user clicks through its
 * valueChanged stream, a StackView that places its arranged rows one under another with fixed
 * spacing, and a ScrollView whose content view takes the viewport's width and the height its
 * constraints give. Placement comes from ui::layout constraints and is resolved with
 * ui::layoutIfNeeded, or by letting the event loop run, before any geometry is read.
 */
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/ScrollView.h"
#include "Widgets/StackView.h"
#include "Widgets/Switch.h"
#include "Widgets/View.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

TEST(Switch, OnlyUserTogglesAreReportedWithTheNewValue) {
    ui::Switch toggle;
    toggle.setScale(0.8);
    // At scale 0.8 the hint is 41×25. Resizing to it gives the clicks below an area to land on.
    EXPECT_EQ(toggle.sizeHint(), QSize(41, 25));
    toggle.resize(toggle.sizeHint());
    toggle.show();
    std::vector<bool> values;
    rx::DisposeBag bag;
    // The subscription lives until bag is destroyed at the end of the test.
    toggle.valueChanged().subscribe([&](bool on) { values.push_back(on); }).disposedBy(bag);

    toggle.setOn(true);
    EXPECT_TRUE(toggle.isOn());
    QTest::mouseClick(&toggle, Qt::LeftButton);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    toggle.setOn(false);
    toggle.setOn(false);
    // The setOn calls report nothing. The first click turns the switch from on to off and reports
    // false, and the second turns it back on and reports true. setOn(false) then turns it off
    // silently, and repeating it changes nothing.
    EXPECT_EQ(values, (std::vector<bool>{false, true}));
    EXPECT_FALSE(toggle.isOn());
}

TEST(StackView, RowsFollowEachOtherWithTheSpacingAndAnEmptyStackHasNoHeight) {
    ui::View root;
    root.resize(300, 600);
    auto* stack = new ui::StackView(&root);
    stack->setSpacing(10);
    ui::layout(stack).top().equalTo(&root).offset(5);
    ui::layout(stack).horizontalEdges().equalTo(&root);
    auto* below = new ui::View(&root);
    ui::layout(below).top().equalTo(stack).bottom().offset(20);
    ui::layout(below).horizontalEdges().equalTo(&root);
    ui::layout(below).height().equalTo(30);
    ui::layoutIfNeeded(&root);
    // An empty stack has height 0, so below sits at 5 + 0 + 20 = 25.
    EXPECT_EQ(stack->geometry(), QRect(0, 5, 300, 0));
    EXPECT_EQ(below->y(), 25);

    std::vector<ui::View*> rows;
    for (int height : {40, 60, 50}) {
        auto* row = new ui::View();
        ui::layout(row).height().equalTo(height);
        stack->addArrangedSubview(row);
        rows.push_back(row);
    }
    ui::layoutIfNeeded(&root);
    EXPECT_EQ(rows[0]->geometry(), QRect(0, 0, 300, 40));
    EXPECT_EQ(rows[1]->geometry(), QRect(0, 50, 300, 60));
    // Each row starts at the previous row's bottom plus 10: 0, 40 + 10 = 50, 50 + 60 + 10 = 120.
    // The stack ends at 120 + 50 = 170.
    EXPECT_EQ(rows[2]->geometry(), QRect(0, 120, 300, 50));
    EXPECT_EQ(stack->height(), 170);
    EXPECT_EQ(below->y(), 5 + 170 + 20);

    // Deleting a row also takes it out of the stack, so rows[2] moves up to 40 + 10 = 50 and the
    // height becomes 50 + 50 = 100.
    delete rows[1];
    ui::layoutIfNeeded(&root);
    EXPECT_EQ(rows[2]->y(), 50);
    EXPECT_EQ(stack->height(), 100);
    stack->removeArrangedSubview(rows[0]);
    stack->removeArrangedSubview(rows[2]);
    ui::layoutIfNeeded(&root);
    // With no arranged rows left, the stack collapses back to height 0.
    EXPECT_EQ(stack->height(), 0);
}

TEST(ScrollView, TheContentIsAsWideAsTheViewAndAsTallAsItsConstraintsSay) {
    ui::ScrollView scroll;
    scroll.resize(200, 300);
    auto* content = scroll.contentView();
    auto* block = new ui::View(content);
    ui::layout(block).top().equalTo(content).offset(20);
    ui::layout(block).horizontalEdges().equalTo(content).inset(10);
    ui::layout(block).height().equalTo(700);
    ui::layout(block).bottom().equalTo(content).offset(-20);
    scroll.show();
    QCoreApplication::processEvents();
    const int width = scroll.viewport()->width();  // the scroll bar shows: the page is taller
    EXPECT_LT(width, 200);
    // The height is 20 + 700 + 20 = 740, from the block's top offset, its fixed height and its
    // bottom offset of -20. The width follows the viewport.
    EXPECT_EQ(content->size(), QSize(width, 740));
    EXPECT_EQ(block->geometry(), QRect(10, 20, width - 20, 700));
    scroll.setShowsVerticalScrollIndicator(false);
    QCoreApplication::processEvents();
    // Without the indicator the viewport gets the full 200 pixels, and the content widens to
    // match.
    EXPECT_EQ(content->size(), QSize(200, 740));
    scroll.setContentOffset(10000);
    // An offset past the end is clamped to the content height minus the viewport height.
    EXPECT_EQ(scroll.contentOffset(), 740 - scroll.viewport()->height());
}
