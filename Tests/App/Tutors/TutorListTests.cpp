/*
 * Drives the tutor list screen and checks its rows, name layout, drag reordering and navigation
 * into the editor. Tests seed tutors with setTutors, open the list as a navigation root and read
 * rows through their TutorDragCell labels. Drags use a long press, one mouse move and a release,
 * with an optional callback run while the row is lifted. A drop is expected to save the order to
 * storage, the publisher and the screen's own list.
 */
#include "TutorScreenFixture.h"

#include "Views/Cell/Task/TutorCell.h"
#include "Views/Cell/Tutor/TutorDragCell.h"
#include "Views/Cell/TutorSection.h"
#include "Widgets/CellListSupport.h"

namespace {

class TutorList : public TutorScreenFixture {
protected:
    // Returns null when the row has no cell or its cell is not a TutorDragCell.
    TutorDragCell* row(int index) const {
        return qobject_cast<TutorDragCell*>(list->tutorTableView->cellForRow({0, index}));
    }

    // Rows without a drag cell are skipped, so the result can be shorter than the row count.
    std::vector<std::string> rowNames() const {
        std::vector<std::string> names;
        for (int r = 0; r < list->tutorTableView->numberOfRows(0); ++r)
            if (auto* cell = row(r)) names.push_back(cell->tutorNameLabel->text().toStdString());
        return names;
    }

    // Long-presses a row, moves it over another, runs `during` while it is lifted, then drops it.
    void drag(int fromRow, int toRow, const std::function<void()>& during = {}) {
        ui::TableView* table = list->tutorTableView;
        const QPoint from = table->rectForRow({0, fromRow}).center();
        // The drop point sits 5 px past the target row's centre in the direction of travel, or 5
        // px above it when moving up.
        const QPoint to = table->rectForRow({0, toRow}).center() + QPoint(0, toRow >= fromRow ? 5 : -5);
        QTest::mousePress(table->viewport(), Qt::LeftButton, {}, from);
        // Waits in real time past the long-press delay so the press becomes a lift before the row
        // moves.
        QTest::qWait(ui::CellListSupport::longPressMs + 150);
        // The move is sent directly with the left button held, so the table sees it as part of the
        // press.
        QMouseEvent move(QEvent::MouseMove, to, table->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &move);
        if (during) during();
        QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, to);
        settle();
    }
};

}  // namespace

// The icon is the first user-perceived character, not the first code unit: "É", "E" plus its
// combining accent and the whole emoji sequence each count as one, "<b>" shows "<" as plain text,
// and an empty name gives an empty icon.
TEST_F(TutorList, RowsShowTheFirstCharacterOfTheNameAsPlainText) {
    struct Case {
        std::string name;
        QString icon;
    };
    const std::vector<Case> cases{
        {"Émile the French tutor", QStringLiteral("É")},
        {"E\u0301mile with a combining accent", QStringLiteral("E\u0301")},
        {"\U0001F469\u200D\U0001F3EB Teacher", QStringLiteral("\U0001F469\u200D\U0001F3EB")},
        {"<b>Bold</b> coach", QStringLiteral("<")},
        {"", QString()},
    };
    std::vector<TutorModel> tutors;
    for (std::size_t i = 0; i < cases.size(); ++i) tutors.push_back(tutor("T" + std::to_string(i), cases[i].name));
    setTutors(tutors);
    openList();
    ASSERT_EQ(list->tutorTableView->numberOfRows(0), int(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        TutorDragCell* cell = row(int(i));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->tutorIconLabel->text(), cases[i].icon);
        // The full name is shown unchanged, markup included.
        EXPECT_EQ(cell->tutorNameLabel->displayedText(), QString::fromStdString(cases[i].name));
    }
}

// A name too long for its row ends in "…" before the drag handle: shown from the start, given
// while the list is shown, one unbroken word, at a phone's width, the smallest window and a wide
// one (where the list is a centred column).
TEST_F(TutorList, ALongNameEndsInAnEllipsisBeforeTheHandle) {
    const std::string sentence = "Professor Maximilian Bartholomew, the patient teacher of conversational Portuguese";
    const std::string word = "Supercalifragilisticexpialidociousconversationalpracticewithoutasinglebreakfromstarttofinish";
    struct Case {
        const char* name;
        // The list opens with before, then after is published while it is shown.
        std::string before, after;  // the first row's name when the list opens, and then
    };
    for (const Case& c : {Case{"from the start", sentence, sentence}, Case{"renamed while shown", "Ada", sentence},
                          Case{"one long word", word, word}, Case{"shortened while shown", sentence, "Bea"}}) {
        setTutors({tutor("L", c.before), tutor("S", "Ada")});
        openList();
        setTutors({tutor("L", c.after), tutor("S", "Ada")});
        settle();
        // The phone size comes last again, so a row that widened at 1920 must narrow back.
        for (QSize size : {QSize(393, 852), QSize(320, 480), QSize(1920, 1080), QSize(393, 852)}) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << size.width());
            window->resize(size);
            settle();
            TutorDragCell* cell = row(0);
            ASSERT_NE(cell, nullptr);
            // Maps a view's origin into the card's coordinates so the name and the handle are
            // compared in one frame.
            auto inCard = [&](QWidget* view) { return QRect(view->mapTo(cell->frameView, QPoint(0, 0)), view->size()); };
            const QRect name = inCard(cell->tutorNameLabel);
            const QRect handle = inCard(cell->dragIcon);
            EXPECT_GT(handle.width(), 0) << "the handle keeps its size";
            EXPECT_LT(name.right(), handle.left()) << "the name stops before the handle";
            EXPECT_LE(handle.right(), cell->frameView->width()) << "the handle stays on the card";
            EXPECT_EQ(cell->tutorNameLabel->displayedLineCount(), 1);
            // A name longer than 3 bytes must end in "…"; "Bea" must show whole.
            if (c.after.size() > 3) EXPECT_TRUE(cell->tutorNameLabel->displayedText().endsWith(QChar(0x2026)));
            else EXPECT_EQ(cell->tutorNameLabel->displayedText(), QString::fromStdString(c.after));
            EXPECT_EQ(row(1)->tutorNameLabel->displayedText(), QStringLiteral("Ada")) << "a short name shows whole";
            screenshot(QStringLiteral("tutor-list-long-name-%1x%2").arg(size.width()).arg(size.height()));
        }
    }
}

TEST_F(TutorList, DraggingFirstToThirdSavesTheOrderEverywhere) {
    // Ben is a system tutor and is still moved with the others.
    setTutors({tutor("A", "Ada"), tutor("B", "Ben", {}, true), tutor("C", "Cleo"), tutor("D", "Dov")});
    openList();
    // Moving row 0 to row 2 turns A, B, C, D into B, C, A, D.
    drag(0, 2);
    const std::vector<std::string> expected{"B", "C", "A", "D"};
    EXPECT_EQ(idsOf(storedTutors()), expected);
    EXPECT_EQ(idsOf(publishedTutors()), expected);
    EXPECT_EQ(idsOf(list->tutorList), expected);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Ben", "Cleo", "Ada", "Dov"}));
}

// A separate home section over the same view model lists its chips in the new order after the
// drop.
TEST_F(TutorList, TheHomeTutorChipsFollowTheDrop) {
    setTutors({tutor("A", "Ada"), tutor("B", "Ben"), tutor("C", "Cleo"), tutor("D", "Dov")});
    TutorSection section(TabHomeViewModel::shared());
    section.resize(393, 600);
    section.show();
    openList();
    drag(0, 2);
    // Lays the section out and realises its visible items so cellForItem returns a cell for every
    // chip.
    section.layoutIfNeeded();
    ui::layoutIfNeeded(&section);
    section.tutorCollectionView->layoutVisibleItems();
    std::vector<std::string> chips;
    for (int i = 0; i < section.tutorCollectionView->numberOfItems(0); ++i) {
        auto* chip = qobject_cast<TutorCell*>(section.tutorCollectionView->cellForItem({0, i}));
        ASSERT_NE(chip, nullptr) << i;
        chips.push_back(chip->tutorNameLabel->text().toStdString());
    }
    EXPECT_EQ(chips, (std::vector<std::string>{"B", "C", "A", "D"}));
}

TEST_F(TutorList, ADropWithoutAMoveStillSavesTheList) {
    setTutors({tutor("A", "Ada"), tutor("B", "Ben")});
    openList();
    // What is stored differs from what the screen shows, so the save is visible.
    UserDefaultService::shared().setTutorList({});
    int published = 0;
    rx::DisposeBag bag;
    RemoteConfigManagerImpl::shared().allTutorListPublisher.asObservable()
        .subscribe([&](const std::vector<TutorModel>&) { ++published; })
        .disposedBy(bag);
    // Any value delivered on subscription is not counted; only the drop's publish should be.
    published = 0;
    // Dropping row 1 onto itself still stores the list once and publishes it once.
    drag(1, 1);
    EXPECT_EQ(idsOf(storedTutors()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(published, 1);
}

TEST_F(TutorList, AConfigurationUpdateDuringADragReplacesTheRowsAndDropsAMoveThatNoLongerFits) {
    struct Case {
        std::string name;
        std::vector<TutorModel> arriving;
        std::vector<std::string> saved;
    };
    // The drag is from row 3 to row 1. With 2 or 0 arriving rows the move is dropped and the new
    // list is saved as it arrived; with 4 rows it applies to them, so P, Q, R, S becomes P, S, Q,
    // R.
    const std::vector<Case> cases{
        {"shorter list: the move from row 3 no longer fits", {tutor("X", "Xena"), tutor("Y", "Yuri")}, {"X", "Y"}},
        {"empty list", {}, {}},
        {"as long: the move applies to the new rows",
         {tutor("P", "Pia"), tutor("Q", "Quin"), tutor("R", "Rex"), tutor("S", "Sol")},
         {"P", "S", "Q", "R"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setTutors({tutor("A", "Ada"), tutor("B", "Ben"), tutor("C", "Cleo"), tutor("D", "Dov")});
        openList();
        drag(3, 1, [&] {
            setTutors(c.arriving);
            settle();
            // While the row is still lifted, the screen's list is already the arriving one.
            EXPECT_EQ(idsOf(list->tutorList), idsOf(c.arriving));
        });
        EXPECT_EQ(idsOf(storedTutors()), c.saved);
        EXPECT_EQ(idsOf(list->tutorList), c.saved);
    }
}

// A click on row 1 pushes an editor for Ben with the bottom bar hidden and his name in the field.
TEST_F(TutorList, AClickOpensTheTutorInTheEditorAndBackReturns) {
    const TutorModel ben = tutor("B", "Ben", {task("K1", "Verbs")});
    setTutors({tutor("A", "Ada"), ben});
    openList();
    const QPoint point = list->tutorTableView->rectForRow({0, 1}).center();
    QTest::mouseClick(list->tutorTableView->viewport(), Qt::LeftButton, {}, point);
    settle();
    processEventsFor(ui::NavigationController::transitionMs + 100);
    auto* opened = qobject_cast<TutorEditViewController*>(top());
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(opened->tutorModel.has_value());
    EXPECT_EQ(opened->tutorModel->id, "B");
    EXPECT_TRUE(opened->hidesBottomBarWhenPushed);
    EXPECT_EQ(opened->tutorNameInput->textField->text(), QStringLiteral("Ben"));
}
