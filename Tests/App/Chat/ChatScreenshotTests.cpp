/*
 * Renders the full chat screen, the input bar in each mode, the image popover and the image
 * viewer, then grabs each one with shoot and checks geometry and sampled pixels in the grabs.
 * Conversation feeds the table: messages are ChatCell rows in section 0, and a second section with
 * one ChatAnimCell exists while isProcessing is set. ChatPage stacks the header, table and input
 * bar with constraints, and registers both cell types before it sets the data source. Picture
 * downloads go through HeldImageLoader, so each test answers the address before it grabs.
 */
#include "ChatTestSupport.h"
#include "EventLoop.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Views/Cell/Chat/ChatAnimCell.h"
#include "Views/Cell/Chat/ChatCell.h"
#include "Views/Components/ChatHeader.h"
#include "Views/Cell/Chat/ChatScreenState.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/InputChatView.h"
#include "Views/Components/ViewHelpers.h"
#include "Views/ImageTap/ImageTapViewController.h"
#include "Views/Popup/InputImagePopup.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/Screen.h"
#include "Widgets/TableView.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The conversation screen's table as the screen feeds it: one row per message, then the
// pending row while a reply is on its way.
class Conversation : public ui::TableViewDataSource {
public:
    std::vector<MessageModel> messages;
    bool isProcessing = false;
    bool isTextMode = true;

    // The pending row lives in its own section, so it always follows the last message and is added
    // or removed by isProcessing alone.
    int numberOfSections(ui::TableView&) override { return isProcessing ? 2 : 1; }
    int numberOfRows(ui::TableView&, int section) override { return section == 0 ? int(messages.size()) : 1; }
    // Cells are dequeued and may come back configured for another row, so each branch sets every
    // state it needs.
    ui::TableViewCell* cellForRow(ui::TableView& table, const ui::IndexPath& path) override {
        if (path.section == 1) {
            auto* cell = dequeueCell<ChatAnimCell>(&table);
            cell->applyOutputMode(isTextMode);
            cell->loadingView->startAnimating();
            // The loading phase is pinned at 0.3 so the screenshot shows a fixed animation frame.
            cell->loadingView->setPhase(0.3);
            return cell;
        }
        auto* cell = dequeueCell<ChatCell>(&table);
        cell->configure(messages[path.row]);
        return cell;
    }
};

// The screen's frame: header, table and input bar on the screen background.
struct ChatPage : ui::View {
    ChatHeader* header;
    ui::TableView* table;
    InputChatView* bar;
    explicit ChatPage(ui::TableViewDataSource* source, int height = 852) {
        setBackgroundColor(AppColor::screenBackground);
        // The width is fixed at 393, and the height defaults to 852 for a phone screen.
        resize(393, height);
        header = new ChatHeader(this);
        table = new ui::TableView(this);
        bar = new InputChatView(this);
        table->setBackgroundColor(Qt::transparent);
        table->setShowsVerticalScrollIndicator(false);
        table->setEstimatedRowHeight(50);
        table->setContentInsets(20, 15);
        // Both cell types are registered before setDataSource, so dequeueCell has them when rows
        // are first asked for.
        registerCell<ChatCell>(table);
        registerCell<ChatAnimCell>(table);
        table->setDataSource(source);
        ui::layout(header).horizontalEdges().equalTo(this);
        ui::layout(header).top().equalTo(this);
        ui::layout(header).height().equalTo(50);
        ui::layout(table).horizontalEdges().equalTo(this);
        // The table fills the space from the header's bottom to the bar's top. The bar's own
        // height is not set here.
        ui::layout(table).top().equalTo(header).bottom();
        ui::layout(table).bottom().equalTo(bar).top();
        ui::layout(bar).horizontalEdges().equalTo(this);
        ui::layout(bar).bottom().equalTo(this);
    }
};

// Each message gets its own id, so speakingMessageId can single out one row.
MessageModel msg(const char* id, const char* role, const char* content, std::optional<std::string> image = std::nullopt) {
    return MessageModel(id, role, content, std::move(image));
}

}  // namespace

TEST(ChatScreenshots, ConversationWithEveryKindOfRow) {
    HeldImageLoader loader;
    Conversation conversation;
    conversation.messages = {
        msg("1", "assistant", "Hello! I'm Oxu. Ask me anything, send me a photo, or ask for a picture."),
        msg("2", "user", "Can you help me plan a weekend in Lisbon? I like food, old streets and the sea."),
        msg("3", "assistant",
            "Of course! Day one: wander through Alfama in the morning, ride tram 28, and have grilled sardines "
            "for lunch. In the evening, listen to fado in a small tavern.\n\nDay two: take the train to Cascais "
            "for the beach and come back for sunset at a miradouro."),
        msg("4", "user", "What is this building?", pngBase64(240, 160, QColor(96, 140, 190)).toStdString()),
        msg("5", "assistant", "It looks like a tiled facade, typical of Lisbon: the azulejos keep houses cool."),
        msg("6", "user", "Draw me a tram on a hill at sunset"),
        msg("7", "assistant", "a yellow tram climbing a hill at sunset", "https://img.test/tram.png"),
        msg("8", "user", "Lovely, thanks!"),
    };
    conversation.isProcessing = true;
    // Row 5 is an assistant reply, so its speaking indicator shows in the shot. The id is cleared
    // after the grabs so it does not leak into other tests.
    ChatScreenState::speakingMessageId = "5";
    // A 1900-high page gives room to lay out all eight messages and the pending row at once.
    ChatPage page(&conversation, 1900);
    page.header->titleLabel->setText("Weekend in Lisbon");
    page.show();
    ui::layoutIfNeeded(&page);
    // Layout runs before reloadData so the table has its final width when rows are sized, and
    // again afterwards to place them.
    page.table->reloadData();
    ui::layoutIfNeeded(&page);
    // The tram picture arrives only now, after the rows exist, the way a download finishes late.
    loader.answer("https://img.test/tram.png", gradientPicture(315, QColor(250, 180, 90), QColor(120, 60, 140)));
    const QImage shot = shoot(&page, "chat_conversation");
    shoot(page.header, "chat_header");
    ChatScreenState::speakingMessageId.clear();

    // Every message and the pending row are on screen, in order, each on its own side.
    ASSERT_EQ(page.table->numberOfSections(), 2);
    int lastBottom = -1;
    // For each row, this checks that rows do not overlap and follow message order, that the row is
    // its bubble plus 20, that assistant bubbles start at 16 while user bubbles end 16 from the
    // right, and that the bubble is filled with the surface colour.
    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE(row);
        auto* cell = qobject_cast<ChatCell*>(page.table->cellForRow({0, row}));
        ASSERT_NE(cell, nullptr);
        const QRect rect = page.table->rectForRow({0, row});
        EXPECT_GE(rect.top(), lastBottom);
        lastBottom = rect.bottom();
        // All assistant-side rows here have the role "assistant", so this test of the role picks
        // the right bubble.
        const bool assistant = conversation.messages[row].role == "assistant";
        ui::View* bubble = assistant ? cell->assistantView.get() : cell->userView.get();
        EXPECT_EQ(rect.height(), bubble->height() + 20);
        const QPoint inPage = bubble->mapTo(&page, QPoint(0, 0));
        if (assistant) {
            EXPECT_EQ(inPage.x(), 16);
        } else {
            EXPECT_EQ(inPage.x() + bubble->width(), 393 - 16);
        }
        // The sample is 3 pixels below the bubble's top centre, inside the bubble.
        EXPECT_EQ(shot.pixelColor(bubble->mapTo(&page, QPoint(bubble->width() / 2, 3))), AppColor::surface);
    }
    auto* pending = qobject_cast<ChatAnimCell*>(page.table->cellForRow({1, 0}));
    ASSERT_NE(pending, nullptr);
    // The pending row uses text mode, which gives the 66-wide pill.
    EXPECT_EQ(pending->animFrame->width(), 66);

    // On a phone-sized screen the table scrolls to the last row, above the bar.
    page.resize(393, 852);
    ui::layoutIfNeeded(&page);
    // The table scrolls without animation, and processEvents applies the scroll before the grab
    // and the check that the pending row is still there.
    scrollToBottom(page.table, false);
    QCoreApplication::processEvents();
    shoot(&page, "chat_conversation_phone");
    EXPECT_TRUE(page.table->cellForRow({1, 0}) != nullptr);
}

TEST(ChatScreenshots, InputBarInEachStateAndMode) {
    struct Case { const char* name; ChatInputMode mode; SendButtonState sendState; bool photo; const char* text; };
    // The five cases cover the collapsed, typing and editing modes, the microphone, recording and
    // send button states, and a bar with and without a photo.
    const Case cases[] = {
        {"collapsed_microphone", ChatInputMode::collapsed, SendButtonState::microphone, false, ""},
        {"typing_recording", ChatInputMode::typing, SendButtonState::recording, false, "Tell me about"},
        {"typing_send", ChatInputMode::typing, SendButtonState::send, false, "What should I cook tonight with rice, eggs and spinach?"},
        {"typing_send_photo", ChatInputMode::typing, SendButtonState::send, true, "What is this?"},
        {"editing_send_photo", ChatInputMode::editing, SendButtonState::send, true, "A better question about the photo"},
    };
    ui::View page;
    page.setBackgroundColor(AppColor::screenBackground);
    page.resize(393, 1000);
    // Running offset that stacks the bars one under another.
    int y = 0;
    for (const auto& c : cases) {
        auto* bar = new InputChatView(&page);
        bar->inputTextView->setText(c.text);
        bar->update(c.mode, c.photo ? std::optional<QImage>(gradientPicture(80, QColor(96, 140, 190), Qt::white))
                                    : std::nullopt);
        bar->sendButton->setState(c.sendState);
        if (c.sendState == SendButtonState::recording) bar->sendButton->listeningView->setPhase(0.5);
        // Both mode buttons are set the same way in every bar, so the bars differ only in mode,
        // send state, photo and text.
        bar->textButton->setSelectedState(true);
        bar->imageButton->setSelectedState(false);
        bar->textButtonToggleConstraints(true);
        bar->imageButtonToggleConstraints(true);
        // Each bar is given the height it reports for a 393 width, and the page is then cut to the
        // total.
        const int h = bar->fittingHeight(393);
        bar->setGeometry(0, y, 393, h);
        y += h;
    }
    page.resize(393, y);
    page.show();
    const QImage shot = shoot(&page, "chat_input_bars");
    auto bars = page.findChildren<InputChatView*>();
    ASSERT_EQ(bars.size(), 5);
    // The box is drawn in the surface colour inside its hairline border.
    const QPoint inside = bars[0]->frameView->mapTo(&page, QPoint(30, 6));
    EXPECT_EQ(shot.pixelColor(inside), AppColor::surface);
}

TEST(ChatScreenshots, PopoverAndViewer) {
    HeldImageLoader loader;
    ui::Window window;
    auto* screen = new ui::ViewController;
    screen->setBackgroundColor(AppColor::screenBackground);
    window.setRootView(screen);
    auto* bar = new InputChatView(screen);
    ui::layout(bar).horizontalEdges().equalTo(screen);
    ui::layout(bar).bottom().equalTo(screen);
    window.show();
    ui::layoutIfNeeded(screen);
    // No delegate is given, so no one is told about a row tap.
    InputImagePopup::presentFrom(screen, bar->plusButton, nullptr);
    // The wait gives the popover time to finish appearing before the grab.
    QTest::qWait(400);
    const QImage popover = shoot(&window, "chat_image_popover");
    EXPECT_EQ(popover.size().width(), 393);

    auto* popup = window.findChild<InputImagePopup*>();
    ASSERT_NE(popup, nullptr);
    popup->dismiss(false);
    // After a non-animated dismiss, the deferred delete is flushed so the popover is gone before
    // the viewer is presented.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    auto* viewer = new ImageTapViewController;
    // A web address, so the viewer loads it through HeldImageLoader and shows it once answered.
    viewer->imageData = "https://img.test/tram.png";
    screen->present(viewer, false);
    loader.answer("https://img.test/tram.png", gradientPicture(512, QColor(250, 180, 90), QColor(120, 60, 140)));
    const QImage shot = shoot(&window, "chat_image_viewer");
    EXPECT_TRUE(viewer->tapImageView->hasImage());
    const QPoint centre = viewer->tapImageView->mapTo(&window, viewer->tapImageView->rect().center());
    // The centre pixel differs from the background, which shows the picture is drawn and not just
    // loaded.
    EXPECT_NE(shot.pixelColor(centre), AppColor::screenBackground);
}
