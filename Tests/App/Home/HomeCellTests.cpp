/*
 * Tests of the home screen's cells. Each test builds cells by hand, drives their configure or show
 * methods, and checks labels, hidden states and borders. Some tests then lay the cells out in a
 * row with shootRow and save a picture. shootRow reparents every cell into the row it returns, so
 * the cells live exactly as long as the returned RowShot.
 */
#include "HomeFixture.h"

#include "Views/Cell/HomeChatCell.h"
#include "Views/Cell/HomeFirstCell.h"
#include "Views/Cell/HomeTaskCell.h"
#include "Views/Cell/SuggestTutorCell.h"
#include "Views/Cell/Task/TaskCell.h"
#include "Views/Cell/Task/TutorCell.h"
#include "Views/Components/AppColor.h"

#include <QHBoxLayout>

#include <memory>

namespace {

// The picture of a row and the row itself, which owns its cells until the shot is dropped.
struct RowShot {
    QImage image;
    // Deleting the row deletes the cells that shootRow parented to it, so dropping the shot frees
    // them all.
    std::unique_ptr<ui::View> row;
};

// Lays cells side by side on the screen background for a picture.
RowShot shootRow(const std::vector<std::pair<QWidget*, QSize>>& cells, const QString& name) {
    auto row = std::make_unique<ui::View>();
    row->setBackgroundColor(AppColor::screenBackground);
    // Cells start 16 from the left and top with 10 between them. For the task row's widths 175,
    // 175 and 175, x goes 16, 201, 386, 571. The width 571 + 6 = 577 leaves 16 after the last
    // cell, which ends at 561, and the tallest cell, 140, gives a height of 172.
    int x = 16;
    int height = 0;
    for (const auto& [cell, size] : cells) {
        cell->setParent(row.get());
        cell->setGeometry(x, 16, size.width(), size.height());
        x += size.width() + 10;
        height = std::max(height, size.height());
    }
    row->resize(x + 6, height + 32);
    row->show();
    // Events are processed and layout is run three times in turn, so the grab sees a layout that
    // has settled after events posted by an earlier pass.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        ui::layoutIfNeeded(row.get());
    }
    QImage image = row->grab().toImage();
    saveScreenshot(image, name);
    return {std::move(image), std::move(row)};
}

}  // namespace

TEST_F(HomeFixture, ChatCellsShowTheirConversationAndNeverAnotherOnesPicture) {
    // The first version's avatar is pointed at the backend's slow route, and a version v2 with an
    // avatar that is no address is added. The changed catalogue is then published before any cell
    // is configured.
    ModelConfigModel catalogue = RemoteConfigManagerImpl::shared().modelConfigPublisher.value();
    catalogue.versions.front().avatar = backend.url("/slow-avatar.png");
    ModelVersionModel broken = version();
    broken.id = "v2";
    broken.avatar = "not a url";
    catalogue.versions.push_back(broken);
    RemoteConfigManagerImpl::shared().modelConfigPublisher.accept(catalogue);

    auto* cell = new HomeChatCell;
    cell->resize(175, 136);
    cell->chatThumbImageView->setImage(QImage(8, 8, QImage::Format_RGB32));  // a reused cell's old picture

    struct Case {
        const char* name;
        ChatPtr chat;
        bool loads;
        bool emptyPicture;
        QString message;
    };
    // "gone" matches no version in the catalogue. v2 is the added version whose avatar cannot be
    // loaded.
    ChatModel unknown = *chat("c3", 1, "Unknown model", "", {"hi"});
    unknown.modelID = "gone";
    ChatModel brokenAvatar = *chat("c4", 1, "Broken avatar", "", {"hi", "hello"});
    brokenAvatar.modelID = "v2";
    const Case cases[] = {
        {"own model", chat("c1", 1, "Trip", "", {"Plan it", "Day one..."}), true, false, QStringLiteral("Day one...")},
        {"tutor conversation", chat("c2", 1, "Grammar", "T1"), false, true, QString()},
        {"model missing from the catalogue", makeChat(unknown), false, false, QStringLiteral("hi")},
        {"avatar is no address", makeChat(brokenAvatar), false, false, QStringLiteral("hello")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cell->chatThumbImageView->setImage(QImage(8, 8, QImage::Format_RGB32));
        cell->configure(*c.chat);
        EXPECT_EQ(cell->chatName->text(), QString::fromStdString(c.chat->title));
        EXPECT_TRUE(cell->chatThumbImageView->image().isNull()) << "the old picture is gone at once";
        EXPECT_EQ(cell->chatMessageEmptyImageView->isHidden(), !c.emptyPicture);
        EXPECT_EQ(cell->chatMessage->text(), c.message);
        EXPECT_FALSE(cell->chatMessage->isHidden());
    }
    // A download started for one conversation never lands in the next one's cell.
    cell->configure(*cases[0].chat);
    // The second configure follows the first at once, while the first conversation's slow avatar
    // is still downloading. The wait then gives that download time to finish, so the checks show
    // it did not land in this cell.
    cell->configure(*cases[1].chat);
    processEventsFor(300);
    settle();
    EXPECT_TRUE(cell->chatThumbImageView->image().isNull());
    EXPECT_FALSE(cell->chatThumbImageView->isLoading());

    // With no conversation, the cell shows its placeholder text and empty picture and hides the
    // message line.
    cell->configureEmpty();
    EXPECT_EQ(cell->chatName->text(), QStringLiteral("Your recent chat\nwill display here"));
    EXPECT_TRUE(cell->chatMessage->isHidden());
    EXPECT_FALSE(cell->chatMessageEmptyImageView->isHidden());
    // The cell was never given a parent, so the test deletes it itself.
    delete cell;
}

TEST_F(HomeFixture, TaskCellsShowTasksOrPlaceholders) {
    auto* cell = new HomeTaskCell;
    cell->showTask(QStringLiteral("Fix grammar"), QStringLiteral("\u270D\uFE0F"));
    // A placeholder after a task hides the emoji label without clearing its text.
    cell->showPlaceholder(QStringLiteral("Your recent\ntask will\ndisplay here"));
    EXPECT_TRUE(cell->taskThumb->isHidden());
    EXPECT_EQ(cell->taskThumb->text(), QStringLiteral("\u270D\uFE0F")) << "the emoji keeps its old text, hidden";
    EXPECT_FALSE(cell->taskThumbEmptyView->isHidden());
    // This cell only ever shows a placeholder, so the picture has one beside the task cell.
    auto* placeholder = new HomeTaskCell;
    placeholder->showPlaceholder(QStringLiteral("Your most used\ntask will\ndisplay here"));
    cell->showTask(QStringLiteral("Summarise"), QStringLiteral("\U0001F4CB"));
    EXPECT_FALSE(cell->taskThumb->isHidden());
    EXPECT_TRUE(cell->taskThumbEmptyView->isHidden());

    auto* task = new TaskCell;
    task->configure(tutors().front().taskList.front());
    EXPECT_EQ(task->taskName->text(), QStringLiteral("Fix grammar"));
    EXPECT_EQ(task->taskDes->text(), QStringLiteral("About K1"));
    // The returned shot is not kept, so the row and its three cells are deleted once the picture
    // is saved.
    shootRow({{cell, {175, 80}}, {placeholder, {175, 80}}, {task, {175, 140}}}, QStringLiteral("home-cells-tasks"));
}

TEST_F(HomeFixture, TutorChipsShowTheFirstCharacterAndARingWhileSelected) {
    struct Case {
        QString name;
        QString shown;
    };
    // Each case shows what the chip's first character should be: a base letter keeps its combining
    // accent, and a joined emoji sequence stays whole. An empty name gives an empty label.
    const Case cases[] = {
        {QStringLiteral("Writing coach"), QStringLiteral("W")},
        {QStringLiteral("\u00C9lodie"), QStringLiteral("\u00C9")},
        {QStringLiteral("e\u0301cole"), QStringLiteral("e\u0301")},
        {QStringLiteral("\U0001F469\u200D\U0001F373 Chef"), QStringLiteral("\U0001F469\u200D\U0001F373")},
        {QString(), QString()},
    };
    std::vector<std::pair<QWidget*, QSize>> row;
    for (const Case& c : cases) {
        auto* chip = new TutorCell;
        chip->setTutorName(c.name);
        EXPECT_EQ(chip->tutorNameLabel->text(), c.shown) << c.name.toStdString();
        row.push_back({chip, {68, 68}});
    }
    // The first chip is selected, and its 3-wide ring goes when it is unselected. It is selected
    // again before the shot, so the picture shows the ring.
    auto* selected = static_cast<TutorCell*>(row.front().first);
    selected->setSelected(true);
    EXPECT_TRUE(selected->isSelected());
    EXPECT_EQ(selected->containerView->borderWidth(), 3);
    EXPECT_EQ(static_cast<TutorCell*>(row[1].first)->containerView->borderWidth(), 0);
    selected->setSelected(false);
    EXPECT_EQ(selected->containerView->borderWidth(), 0);
    selected->setSelected(true);
    shootRow(row, QStringLiteral("home-cells-tutor-chips"));
}

TEST_F(HomeFixture, TheUnusedSuggestionAndGreetingCellsLookRight) {
    auto* suggest = new SuggestTutorCell;
    suggest->tutorName->setText(QStringLiteral("Travel planner with a long name that wraps"));
    suggest->tutorThumb->setImageNamed(QStringLiteral("app_icon_1"));
    auto* greeting = new HomeFirstCell;
    EXPECT_EQ(greeting->titleLabel->text(),
              QStringLiteral("Hey there, nice to meet you \U0001F44B. I\u2019m OXU, your personal AI assistant. How can I "
                             "assist you today?"));
    // The shot is kept in a variable so the cells still exist for the geometry checks below.
    const RowShot shot = shootRow({{suggest, {160, 190}}, {greeting, {200, 190}}}, QStringLiteral("home-cells-suggest-greeting"));
    EXPECT_FALSE(shot.image.isNull());
    EXPECT_EQ(suggest->tutorThumb->height(), 130);
    // The name sits 140 down, 10 below the 130-high thumbnail.
    EXPECT_EQ(suggest->tutorName->y(), 140);
    EXPECT_GT(greeting->titleLabel->height(), 40) << "the greeting wraps over several lines";
}
