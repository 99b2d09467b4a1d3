/*
 * Tests the rating prompt. RatingPrompt::countReply reads the chat part of the remote rule
 * (enable, count) and the stored RatingPopConfigModel to decide whether a reply shows the popup;
 * when it does not, it advances and logs count_chat. The fixture hosts a RatingPopup and gives
 * RatingPrompt the shared UserDefaultService, a relay holding the rule and a ReviewRequester whose
 * URL opener only records addresses. reply() checks that the keyboard callback and the popup's
 * visibility agree with the result. The tests cover declining, accepting, a review page that fails
 * to open, and throttled confirm taps.
 */
#include "PopupTestSupport.h"

#include "Foundation/Log.h"
#include "Services/UserDefaultService.h"
#include "Storage/UserDefaults.h"
#include "System/ReviewRequester.h"
#include "Views/Popup/RatingPopup.h"
#include "Views/Popup/RatingPrompt.h"

#include <gtest/gtest.h>

using namespace popuptest;

namespace {

RatingPopupRCModel rule(bool enable, std::int64_t count) {
    RatingPopupRCModel rating;
    rating.chat = ChatAPIModel{.enable = enable, .count = count};
    return rating;
}

RatingPopConfigModel record(std::int64_t count, bool didShow = false, bool isFirstHome = true) {
    return RatingPopConfigModel{.isFirstHome = isFirstHome, .count_chat = count, .didShow = didShow};
}

struct LogCapture {
    std::vector<std::string> lines;
    // The sink is swapped in as this member is initialised and the old one is kept, then restored
    // on destruction, so each case reads only its own log lines.
    oxulog::Sink previous = oxulog::setSink([this](std::string_view l) { lines.emplace_back(l); });
    ~LogCapture() { oxulog::setSink(previous); }
};

}  // namespace

TEST(RatingRule, ShowsOnTheNthCountedReplyOnlyWhileEnabledAndNeverAccepted) {
    struct Case {
        const char* name;
        RatingPopupRCModel rating;
        RatingPopConfigModel before;
        bool shows;
        RatingPopConfigModel after;
    };
    // Traces: with count 3, a record at 1 becomes 2 and shows nothing, while a record at 2 shows
    // the popup and stays at 2, so a shown reply is not counted; count 0 never matches, so 7 goes
    // to 8.
    const Case cases[] = {
        {"count 1, fresh record: the first reply", rule(true, 1), record(0), true, record(0)},
        {"count 3, two counted: the third reply", rule(true, 3), record(2), true, record(2)},
        {"count 3, one counted: counted", rule(true, 3), record(1), false, record(2)},
        {"disabled: nothing counted", rule(false, 1), record(0), false, record(0)},
        {"accepted before: never again", rule(true, 1), record(0, true), false, record(0, true)},
        {"count 0: never shown, keeps counting", rule(true, 0), record(7), false, record(8)},
        {"past the count: keeps counting", rule(true, 3), record(5), false, record(6)},
        {"home flag kept", rule(true, 5), record(1, false, false), false, record(2, false, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaultService::shared().setRatingConfig(c.before);
        LogCapture log;
        EXPECT_EQ(RatingPrompt::countReply(UserDefaultService::shared(), c.rating), c.shows);
        EXPECT_EQ(UserDefaultService::shared().ratingConfig(), c.after);
        // Only a reply that moved the count logs, once, with the new value.
        if (c.after.count_chat != c.before.count_chat) {
            EXPECT_EQ(log.lines, std::vector<std::string>{"=====> call " + std::to_string(c.after.count_chat)});
        }
    }
}

namespace {

class RatingPromptTest : public ::testing::Test {
protected:
    VirtualTime time;
    Stage stage;
    rx::BehaviorRelay<RatingPopupRCModel> rating{rule(true, 3)};
    ReviewRequester requester;
    std::vector<QUrl> opened;
    bool openSucceeds = true;
    RatingPopup* popup = nullptr;
    RatingPrompt* prompt = nullptr;

    void SetUp() override {
        // No real browser is opened: every address is recorded, and the result is whatever
        // openSucceeds holds.
        requester.setUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return openSucceeds;
        });
        popup = new RatingPopup;
        // Hidden first, so any visibility seen later comes from the prompt.
        popup->hide();
        stage.host(popup);
        prompt = new RatingPrompt(popup, UserDefaultService::shared(), rating, requester);
    }
    // A successful reply; true when the popup came up.
    bool reply() {
        bool keyboardTaken = false;
        // The callback is how the prompt takes the keyboard; it must run exactly when the popup
        // shows.
        const bool shown = prompt->checkRatingPopup([&] { keyboardTaken = true; });
        EXPECT_EQ(keyboardTaken, shown);
        EXPECT_EQ(popup->isVisible(), shown);
        return shown;
    }
};

}  // namespace

TEST_F(RatingPromptTest, DeclineOrBackdropStartsTheCountAgain) {
    for (ui::Button* button : {static_cast<ui::Button*>(popup->nothanksButton), static_cast<ui::Button*>(popup->opacityButton)}) {
        SCOPED_TRACE(button == popup->nothanksButton.get() ? "No, thanks" : "backdrop");
        UserDefaultService::shared().setRatingConfig(record(0));
        // With the fixture rule's count of 3 and record(0), two replies are counted and the third
        // shows the popup.
        EXPECT_FALSE(reply());
        EXPECT_FALSE(reply());
        EXPECT_TRUE(reply());
        EXPECT_TRUE(popup->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, {}, button == popup->opacityButton.get() ? QPoint(5, 5) : button->rect().center());
        time.advance(0.3);
        EXPECT_FALSE(popup->isVisible());
        // Closing either way puts the count back to 0 and leaves didShow false, so three more
        // replies show the popup again.
        EXPECT_EQ(UserDefaultService::shared().ratingConfig(), record(0));
        EXPECT_FALSE(reply());
        EXPECT_FALSE(reply());
        EXPECT_TRUE(reply());
        popup->hide();
    }
    // Neither way of closing asks for the review page.
    EXPECT_TRUE(opened.empty());
}

TEST_F(RatingPromptTest, AcceptedPageHidesThePopupForGoodHalfASecondLater) {
    UserDefaultService::shared().setRatingConfig(record(2));
    ASSERT_TRUE(reply());
    tap(popup->confirmButton);
    time.advance(0);  // the tap, then the opener's report on the main queue
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QString::fromLatin1(ReviewRequester::defaultReviewURL)));
    // The popup hides exactly 0.5 s after the page opened: it is still visible at 0.49 and gone at
    // 0.5.
    time.advance(0.49);
    EXPECT_TRUE(popup->isVisible());
    time.advance(0.01);
    EXPECT_FALSE(popup->isVisible());
    // Acceptance sets didShow and keeps the count; from then on, replies neither show the popup
    // nor count.
    EXPECT_EQ(UserDefaultService::shared().ratingConfig(), record(2, true));
    EXPECT_FALSE(reply());
    EXPECT_EQ(UserDefaultService::shared().ratingConfig(), record(2, true));
}

TEST_F(RatingPromptTest, APageThatDidNotOpenChangesNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> setting;  // the "reviewURL" setting as stored JSON text
        bool openerSays;
        bool openerAsked;
    };
    // The store scheme and the script address are refused before the opener is called; the numeric
    // setting is read as the default address, which the opener then refuses.
    const Case cases[] = {
        {"the desktop refused", std::nullopt, false, true},
        {"a store scheme is not opened", "\"itms-apps://apps.example.com/app/id1?action=write-review\"", true, false},
        {"a script address is not opened", "\"javascript:alert(1)\"", true, false},
        {"a setting that is no text reads as the default", "42", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setting) UserDefaults::shared().setString(ReviewRequester::settingKey, *c.setting);
        else UserDefaults::shared().removeObject(ReviewRequester::settingKey);
        UserDefaultService::shared().setRatingConfig(record(2));
        opened.clear();
        openSucceeds = c.openerSays;
        std::vector<QUrl> reported;
        prompt->reviewPageNotOpened = [&](const QUrl& page) { reported.push_back(page); };
        ASSERT_TRUE(reply());
        tap(popup->confirmButton);
        time.advance(1);
        EXPECT_EQ(opened.size(), c.openerAsked ? 1u : 0u);
        // The screen hears of it, to tell the user, with the page that did not open.
        ASSERT_EQ(reported.size(), 1u);
        // The page reported is the one the requester resolved, whichever case refused it.
        EXPECT_EQ(reported[0], requester.reviewURL());
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(UserDefaultService::shared().ratingConfig(), record(2));
        popup->hide();
    }
    // A stored JSON text holding an https address becomes the requester's review URL.
    UserDefaults::shared().setString(ReviewRequester::settingKey, "\"https://reviews.example.org/oxu\"");
    EXPECT_EQ(requester.reviewURL(), QUrl(QStringLiteral("https://reviews.example.org/oxu")));
}

TEST_F(RatingPromptTest, TapsAreThrottledKeepingTheLatest) {
    popup->show();
    int accepted = 0;
    popup->ratingAction = [&] { ++accepted; };
    // Three taps at once: the first acts straight away, and the others collapse into a single run
    // at the end of the 0.3 s window.
    tap(popup->confirmButton);
    tap(popup->confirmButton);
    tap(popup->confirmButton);
    time.advance(0);
    EXPECT_EQ(accepted, 1);
    time.advance(0.3);
    EXPECT_EQ(accepted, 2);
}
