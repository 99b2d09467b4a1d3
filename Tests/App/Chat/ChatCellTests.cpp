/*
 * Checks the chat row cells and the chat header by building them offscreen, laying them out and
 * reading their subviews. A ChatCell is configured with a MessageModel, then sized to the height
 * heightForWidth reports for the row width, and only then are its bubbles, labels and image views
 * compared. SizedCell wraps that configure, resize and layout order. HeldImageLoader holds web
 * picture downloads until the test answers them, so load, cancel and reuse order can be checked.
 * ChatScreenState::speakingMessageId is static state shared by every cell, and the header tests
 * flush queued updates with VirtualTime between taps.
 */
#include "ChatTestSupport.h"
#include "EventLoop.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "TestEnvironment.h"
#include "VirtualTime.h"
#include "Views/Cell/Chat/ChatAnimCell.h"
#include "Views/Cell/Chat/ChatCell.h"
#include "Views/Components/ChatHeader.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/WideWindow.h"
#include "Views/Cell/Chat/ChatScreenState.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// A cell at a row width, laid out at the height it asks for.
struct SizedCell {
    ChatCell cell;
    // configure must run before heightForWidth because the height depends on the message. The
    // default 393 is the phone row width that most expected numbers in this file are worked from.
    explicit SizedCell(const MessageModel& message, int width = 393) {
        cell.configure(message);
        cell.resize(width, cell.heightForWidth(width));
        // Applies the constraints at once, so child geometry can be read straight after
        // construction.
        ui::layoutIfNeeded(&cell);
    }
};

// Every message built here has the id M-1, which the speaking indicator test matches against
// ChatScreenState::speakingMessageId.
MessageModel message(std::string role, std::string content, std::optional<std::string> image = std::nullopt) {
    return MessageModel("M-1", std::move(role), std::move(content), std::move(image));
}

}  // namespace

// Each case names which bubble is visible, the label text expected in it, whether the assistant
// picture area takes its 315 height, and whether a user photo was decoded.
TEST(ChatCell, EachMessageKindShowsOnItsSide) {
    // A real 40×30 PNG encoded as base64, the form in which a user photo reaches the cell.
    const std::string photo = pngBase64(40, 30, Qt::red).toStdString();
    struct Case {
        const char* name;
        MessageModel message;
        bool assistantShown, userShown;
        QString assistantText, userText;
        bool picture;  // assistant picture area (315 high)
        bool photo;    // user photo set
    };
    // The cases read as follows. The system role is drawn like the assistant. An assistant message
    // with an image address turns its content into a prompt caption. Content that is itself a web
    // address becomes a picture with a fixed caption, while a file address stays plain text.
    // Base64 with a line break in it is not decoded as a photo. An empty message hides both
    // bubbles.
    const Case cases[] = {
        {"user text", message("user", "Hello there"), false, true, "", "Hello there", false, false},
        {"assistant text", message("assistant", "Hi!"), true, false, "Hi!", "", false, false},
        {"system shows as assistant", message("system", "Be kind"), true, false, "Be kind", "", false, false},
        {"generated picture with prompt", message("assistant", "a red fox", "https://img.test/fox.png"), true, false,
         "Here is your image with prompt:\na red fox", "", true, false},
        {"picture address as content", message("assistant", "https://img.test/cat.png"), true, false,
         "Here is your image", "", true, false},
        {"non-web address stays text", message("assistant", "file:///etc/passwd"), true, false, "file:///etc/passwd", "",
         false, false},
        {"user photo with text", message("user", "What is this?", photo), false, true, "", "What is this?", false, true},
        {"user photo alone", message("user", "", photo), false, true, "", "", false, true},
        {"broken base64 is no photo", message("user", "see", "aGVs\nbG8="), false, true, "", "see", false, false},
        {"nothing at all hides both", message("user", "", std::string()), false, false, "", "", false, false},
        {"empty assistant hides both", message("assistant", ""), false, false, "", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh cell for each case, so nothing set by one row carries into the next.
        SizedCell sized(c.message);
        ChatCell& cell = sized.cell;
        // isVisibleTo(&cell) judges visibility relative to the cell, so it works even though the
        // cell itself is never shown.
        EXPECT_EQ(cell.assistantView->isVisibleTo(&cell), c.assistantShown);
        EXPECT_EQ(cell.userView->isVisibleTo(&cell), c.userShown);
        // Label text is only compared inside a visible bubble. What a hidden label holds is not
        // checked.
        if (c.assistantShown) {
            EXPECT_EQ(cell.assistantTextMessageLabel->text(), c.assistantText);
        }
        if (c.userShown) {
            EXPECT_EQ(cell.userTextMessageLabel->text(), c.userText);
        }
        // The assistant picture view is collapsed to height 0 when there is no picture, so no
        // empty gap is left in the bubble.
        EXPECT_EQ(cell.assistantImageMessageImageView->height(), c.picture ? 315 : 0);
        EXPECT_EQ(cell.userImageMessageImageView->hasImage(), c.photo);
        if (!c.photo) {
            // Without a decoded photo, the user image view shrinks to zero in both directions.
            EXPECT_EQ(cell.userImageMessageImageView->size(), QSize(0, 0));
        }
        // The cell keeps the model it was configured with, and the equality confirms that the
        // whole message is kept.
        ASSERT_TRUE(cell.messageModel.has_value());
        EXPECT_EQ(*cell.messageModel, c.message);
    }
}

TEST(ChatCell, PictureAndTextNeverOverlap) {
    SizedCell generated(message("assistant", "a lighthouse at dusk", "https://img.test/l.png"));
    auto& a = generated.cell;
    // A generated picture sits below its caption. QRect::bottom is inclusive, so the +1 gives the
    // first free row under the label.
    EXPECT_GE(a.assistantImageMessageImageView->y(), a.assistantTextMessageLabel->geometry().bottom() + 1);
    // the picture stays inside its bubble
    EXPECT_TRUE(a.assistantView->rect().contains(a.assistantImageMessageImageView->geometry()));

    // In a user bubble the order is the reverse: the photo comes first, then the text under it.
    SizedCell photo(message("user", "and this one?", pngBase64(120, 60, Qt::blue).toStdString()));
    auto& u = photo.cell;
    EXPECT_GE(u.userTextMessageLabel->y(), u.userImageMessageImageView->geometry().bottom() + 1);
    EXPECT_TRUE(u.userView->rect().contains(u.userImageMessageImageView->geometry()));
}

TEST(ChatCell, UserPhotoKeepsItsAspectAndFitsTheRow) {
    struct Case { int imageW, imageH, row; };
    // For a 393 row, the narrow limit is 393 - 94 = 299. A 120-wide photo keeps its width, while
    // 1000 and 300 are both over the limit. The 600 row checks that the limit moves with the row:
    // 600 - 94 = 506.
    for (auto c : {Case{120, 60, 393}, Case{1000, 500, 393}, Case{300, 600, 393}, Case{1000, 500, 600}}) {
        SCOPED_TRACE(testing::Message() << c.imageW << "x" << c.imageH << " in " << c.row);
        SizedCell sized(message("user", "", pngBase64(c.imageW, c.imageH, Qt::green).toStdString()), c.row);
        const QSize shown = sized.cell.userImageMessageImageView->size();
        // never wider than the photo, nor than the row less 78 (nor out of its bubble)
        EXPECT_LE(shown.width(), c.imageW);
        EXPECT_LE(shown.width(), c.row - 78);
        EXPECT_TRUE(sized.cell.userView->rect().contains(sized.cell.userImageMessageImageView->geometry()));
        // At or under row - 94 the photo is shown at its own width. A wider one must reach at
        // least row - 95, which allows a pixel of rounding, and at most row - 78. For example,
        // 1000×500 in 393 expects a width from 298 to 315 and a height of about half that.
        if (c.imageW <= c.row - 94) {
            EXPECT_EQ(shown.width(), c.imageW);  // a narrow photo keeps its width
        } else {
            EXPECT_GE(shown.width(), c.row - 94 - 1);  // a wide one fills what there is
        }
        // The height follows the width, so the shown aspect matches the photo's within 0.02.
        EXPECT_NEAR(double(shown.height()) / shown.width(), double(c.imageH) / c.imageW, 0.02);
    }
}

TEST(ChatCell, RowHeightGrowsWithTheText) {
    ChatCell cell;
    const std::string word = "conversation ";
    int previous = 0;
    // One cell is reconfigured with 1, 10, 40 and 120 copies of a word, and each height must be
    // greater than the last.
    for (int words : {1, 10, 40, 120}) {
        std::string text;
        for (int i = 0; i < words; ++i) text += word;
        cell.configure(message("assistant", text));
        // The height is asked for before any resize, so it depends only on the message and the
        // given width.
        const int height = cell.heightForWidth(393);
        SCOPED_TRACE(words);
        EXPECT_GT(height, previous);
        previous = height;
        // a narrower row wraps more
        EXPECT_GE(cell.heightForWidth(250), height);
        // the bubble is the row less 10 above and below
        cell.resize(393, height);
        ui::layoutIfNeeded(&cell);
        EXPECT_EQ(cell.assistantView->height(), height - 20);
        // right() + 1 turns the inclusive edge into an exclusive one. The bubble must end at least
        // 62 short of the row, at 331 or less.
        EXPECT_LE(cell.assistantView->geometry().right() + 1, 393 - 62);
    }
    // A one-word bubble hugs its text on its own side.
    cell.configure(message("user", "ok"));
    cell.resize(393, cell.heightForWidth(393));
    ui::layoutIfNeeded(&cell);
    EXPECT_LT(cell.userView->width(), 100);
    // A short user bubble is right-aligned, ending 16 from the row edge at 377.
    EXPECT_EQ(cell.userView->geometry().right() + 1, 393 - 16);
}

TEST(ChatCell, SpeakingIndicatorFollowsTheMessageReadAloud) {
    struct Case { const char* role; const char* speakingId; bool animating; };
    // The indicator animates only when the id matches M-1 and the role is assistant or system. A
    // user message or an empty id never animates.
    for (auto c : {Case{"assistant", "M-1", true}, Case{"system", "M-1", true}, Case{"assistant", "other", false},
                   Case{"user", "M-1", false}, Case{"assistant", "", false}}) {
        SCOPED_TRACE(testing::Message() << c.role << " / " << c.speakingId);
        // The static id is set before the cell is built, so configure reads it.
        ChatScreenState::speakingMessageId = c.speakingId;
        ChatCell cell;
        cell.configure(message(c.role, "text"));
        EXPECT_EQ(cell.loadingSpeechView->isAnimating(), c.animating);
    }
    // A reload after reading ends stops it.
    ChatScreenState::speakingMessageId = "M-1";
    ChatCell cell;
    cell.configure(message("assistant", "text"));
    ChatScreenState::speakingMessageId.clear();
    // A second configure after the id is cleared must stop the animation. This shows that
    // configure refreshes the indicator each time rather than only starting it.
    cell.configure(message("assistant", "text"));
    EXPECT_FALSE(cell.loadingSpeechView->isAnimating());
}

TEST(ChatCell, GeneratedPictureLoadsAndAReusedCellNeverShowsAnOldOne) {
    // While this object lives, ImageView downloads go into its request list instead of the
    // network.
    HeldImageLoader loader;
    ChatCell cell;
    cell.configure(message("assistant", "a fox", "https://img.test/fox.png"));
    ASSERT_EQ(loader.requests.size(), 1u);
    EXPECT_EQ(loader.requests[0]->url.toString(), "https://img.test/fox.png");
    // A reload of the same row does not start the download again.
    cell.configure(message("assistant", "a fox", "https://img.test/fox.png"));
    // Configuring with the same address again must not add a second request.
    EXPECT_EQ(loader.requests.size(), 1u);

    // Reused for another picture before the first arrived.
    cell.prepareForReuse();
    // prepareForReuse disposes the pending download, and the loader marks that request cancelled.
    EXPECT_TRUE(loader.requests[0]->cancelled);
    cell.configure(message("assistant", "a cat", "https://img.test/cat.png"));
    const QImage fox = gradientPicture(8, Qt::red, Qt::yellow);
    const QImage cat = gradientPicture(8, Qt::blue, Qt::cyan);
    loader.answer("https://img.test/fox.png", fox);
    // answer still calls the fox completion, because answer ignores the cancelled flag. The cell
    // must drop that image, since it now shows the cat.
    EXPECT_FALSE(cell.assistantImageMessageImageView->hasImage());
    loader.answer("https://img.test/cat.png", cat);
    EXPECT_EQ(cell.assistantImageMessageImageView->image(), cat);

    // Reused for a text message: the picture goes.
    cell.prepareForReuse();
    cell.configure(message("assistant", "just words"));
    // A reuse for a text message leaves no picture behind.
    EXPECT_FALSE(cell.assistantImageMessageImageView->hasImage());
    // A user photo goes too.
    cell.configure(message("user", "", pngBase64(10, 10, Qt::red).toStdString()));
    cell.prepareForReuse();
    // prepareForReuse also clears a decoded user photo.
    EXPECT_FALSE(cell.userImageMessageImageView->hasImage());
}

TEST(ChatAnimCell, PillWidthFollowsThePendingKind) {
    struct Case { bool isTextMode; int pillWidth; bool iconShown; };
    // Text mode gives a 66-wide pill with no icon, and image mode gives a 94-wide pill with the
    // icon. The row height of 46, the pill height of 36 and the 53×28 loading view are the same in
    // both modes.
    for (auto c : {Case{true, 66, false}, Case{false, 94, true}}) {
        SCOPED_TRACE(c.isTextMode);
        ChatAnimCell cell;
        cell.applyOutputMode(c.isTextMode);
        EXPECT_EQ(cell.heightForWidth(393), 46);
        cell.resize(393, 46);
        ui::layoutIfNeeded(&cell);
        EXPECT_EQ(cell.animFrame->width(), c.pillWidth);
        EXPECT_EQ(cell.animFrame->height(), 36);
        // The icon counts as shown when its width is above 0. In text mode it is collapsed to
        // width 0.
        EXPECT_EQ(cell.imageIcon->width() > 0, c.iconShown);
        EXPECT_EQ(cell.loadingView->size(), QSize(53, 28));
    }
}

TEST(ChatHeader, SpeakerTogglesTheStoredMuteInEveryHeader) {
    VirtualTime time;
    // Both headers below share this manager. A tap on either writes to UserDefaultService, and
    // both redraw from the published voice config.
    ModelManagerImpl manager(UserDefaultService::shared());
    UserDefaultService::shared().setVoiceConfig(VoiceConfigModel{"nova", false});
    // The stored value and the publisher are both seeded as unmuted, so the headers start from the
    // same state.
    manager.voiceConfigPublisher.accept(VoiceConfigModel{"nova", false});
    ChatHeader first(manager);
    ChatHeader second(manager);
    time.runUntilIdle();
    EXPECT_EQ(second.speakerButton->imageName(), "speaker.wave.2");

    // Tapping the first header mutes the voice, and the second header follows through the shared
    // publisher.
    QTest::mouseClick(first.speakerButton, Qt::LeftButton);
    time.runUntilIdle();
    EXPECT_EQ(UserDefaultService::shared().voiceConfig(), (VoiceConfigModel{"nova", true}));
    EXPECT_EQ(first.speakerButton->imageName(), "speaker.slash");
    EXPECT_EQ(second.speakerButton->imageName(), "speaker.slash");

    // Half a second of virtual time passes before the second tap, and the expected unmute shows
    // that a tap after that interval is acted on.
    time.advance(0.5);
    QTest::mouseClick(second.speakerButton, Qt::LeftButton);
    time.runUntilIdle();
    EXPECT_EQ(UserDefaultService::shared().voiceConfig(), (VoiceConfigModel{"nova", false}));
    EXPECT_EQ(first.speakerButton->imageName(), "speaker.wave.2");
}

TEST(ChatHeader, BackAndMenuReachTheScreen) {
    VirtualTime time;
    ModelManagerImpl manager(UserDefaultService::shared());
    ChatHeader header(manager);
    int back = 0, menu = 0;
    // unset actions: a tap does nothing
    QTest::mouseClick(header.backButton, Qt::LeftButton);
    time.advance(0.5);
    header.backAction = [&] { ++back; };
    header.actionAction = [&] { ++menu; };
    QTest::mouseClick(header.backButton, Qt::LeftButton);
    QTest::mouseClick(header.actionButton, Qt::LeftButton);
    time.runUntilIdle();
    EXPECT_EQ(back, 1);
    EXPECT_EQ(menu, 1);
    header.titleLabel->setText("Trip to Lisbon");
    header.resize(393, 50);
    ui::layoutIfNeeded(&header);
    // At 393×50, back is a 30 square inset 10. The action button is a 40 square ending at the
    // right edge, and the speaker sits 30 to its left. The divider is the last 1-pixel row.
    EXPECT_EQ(header.backButton->geometry(), QRect(10, 10, 30, 30));
    EXPECT_EQ(header.actionButton->geometry(), QRect(343, 5, 40, 40));
    EXPECT_EQ(header.speakerButton->geometry(), QRect(313, 5, 40, 40));
    EXPECT_EQ(header.bottomLineView->geometry(), QRect(0, 49, 393, 1));
}

TEST(ChatCell, APictureBubbleFillsAPhoneRowButStopsAtTheColumnInAWideWindow) {
    HeldImageLoader loader;
    // s is the design scale that the expected point sizes are multiplied by.
    const double s = designScale();
    struct Case { int rowWidth; double bubbleWidth; };
    // On a phone, the picture bubble is the row less 16 on the left and 62·s on the right. In a
    // 1280 row it stops at the wide window column width.
    for (const Case c : {Case{393, 393 - 16 - 62 * s}, Case{1280, widewindow::maximumColumnWidth * s}}) {
        SCOPED_TRACE(c.rowWidth);
        SizedCell sized(message("assistant", "a fox", "https://img.test/fox.png"), c.rowWidth);
        EXPECT_NEAR(sized.cell.assistantView->width(), c.bubbleWidth, 1.0);
        EXPECT_EQ(sized.cell.assistantView->x(), 16) << "the bubble stays on the assistant's side";
    }
}
