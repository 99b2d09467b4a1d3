/*
 * Exercises creating a tutor from a typed description on the tutor list. The plus button opens a
 * create popup, and Create or Return sends the text to the test backend's /chat route. A
 * successful reply pushes a TutorEditViewController with an unsaved draft; a failure leaves the
 * list on top with an error popup showing the API error. A 401 from /chat leads to one forced
 * token renewal and a resend, and an expired token is renewed through /token before any chat
 * request. The fixture's backend records requests per route and injects or holds answers. advance
 * and waitFor let timers and replies run.
 */
#include "TutorScreenFixture.h"

#include "Views/Components/DesignScale.h"
#include "Views/Popup/PopupCard.h"
#include "Views/Popup/TutorCreatePopup.h"

#include "KeyboardInput.h"

#include <QFontMetrics>

#include <cmath>

namespace {

// The backend's credentials-refused body, served as the 401 fault in the refusal cases.
const char* const refused = R"({"detail":"Could not validate credentials"})";
// Every chat request for a creation must contain this text, which lets chatRequestsWithIdea show
// that a resend carries the same description.
const std::string idea = "a patient chess coach for beginners";

class TutorCreation : public TutorScreenFixture {
protected:
    // Plus, a description, "Create": the creation runs until the popup hides again.
    void create(const std::string& description) {
        // The popup appears only after the short advance, so it is checked after 0.1.
        tap(list->baseHeader->plusButton);
        advance(0.1);
        ASSERT_TRUE(list->tutorCreatePopup->isVisible());
        list->tutorCreatePopup->inputTextField->setText(QString::fromStdString(description));
        tap(list->tutorCreatePopup->createButton);
    }

    // isBuilt is checked first so the popups are not touched before they exist.
    bool popupShown() const { return list->tutorCreatePopup.isBuilt() && list->tutorCreatePopup->isVisible(); }
    bool errorShown() const { return list->errorPopup.isBuilt() && list->errorPopup->isVisible(); }

    std::size_t chatRequestsWithIdea() const {
        std::size_t count = 0;
        // The comparison result adds 0 or 1 per request.
        for (const auto& r : backend.requests("/chat")) count += r.body.find(idea) != std::string::npos;
        return count;
    }
};

}  // namespace

TEST_F(TutorCreation, TheReplyOpensTheDraftRenewsOnceOrShowsTheError) {
    struct Case {
        std::string name;
        std::optional<RouteFault> chatFault;
        std::optional<RouteFault> tokenFault;
        bool tokenExpired;
        bool opensEditor;
        std::size_t tokenRequests;
        std::size_t chatRequests;
        std::optional<std::string> errorMessage;  // none: whatever the token step stored
        std::string errorCode;
    };
    // Traced: refused once gives 1 token request and 2 chat requests, and the editor opens.
    // Refused on both tries gives the same counts but shows the 401 error. An expired token whose
    // renewal fails gives 1 token request and no chat request at all.
    const std::vector<Case> cases{
        {"success", std::nullopt, std::nullopt, false, true, 0, 1, "", ""},
        {"credentials refused once: one forced renewal, the same text again",
         RouteFault{401, refused, 0, false, 1}, std::nullopt, false, true, 1, 2, "", ""},
        {"credentials refused twice: the error", RouteFault{401, refused}, std::nullopt, false, false, 1, 2,
         "Could not validate credentials", "401"},
        {"a 401 in the common error shape once: renewed like the backend's refusal",
         RouteFault{401, R"({"error":{"message":"Invalid token","type":"invalid_request_error","code":"invalid_api_key"}})", 0,
                    false, 1},
         std::nullopt, false, true, 1, 2, "", ""},
        {"token failure", std::nullopt, RouteFault{500, R"({"detail":"Token service down"})"}, true, false, 1, 0,
         std::nullopt, ""},
        {"another error: its code as decimal text", RouteFault{503, R"({"detail":"Busy, try later"})"}, std::nullopt, false,
         false, 0, 1, "Busy, try later", "503"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults, recorded requests and the last error are cleared so each case counts only its
        // own traffic.
        backend.clearFaults();
        backend.clearRequests();
        lastAPIError.reset();
        UserDefaultService::shared().setAuthenConfig(
            AuthenConfigModel{"device-1", backend.issueToken("device-1"), std::int64_t(Clock::shared()->now())});
        if (c.chatFault) backend.setFault("/chat", *c.chatFault);
        if (c.tokenFault) backend.setFault("/token", *c.tokenFault);
        if (c.tokenExpired) {
            auto config = UserDefaultService::shared().authenConfig();
            // Moving the creation time 4000 back makes the token count as expired, so /token is
            // asked before /chat.
            config.createTime -= 4000;
            UserDefaultService::shared().setAuthenConfig(config);
        }
        setTutors({tutor("A", "Ada")});
        openList();
        // Exactly one api_time event is expected per creation, even when a renewal and a resend
        // happen.
        Analytics::MemorySink events;
        create(idea);
        // The creation is over once the popup is hidden and either another screen is on top or the
        // error popup is up.
        ASSERT_TRUE(waitFor([&] { return !popupShown() && (top() != list || errorShown()); }));
        settle();

        EXPECT_EQ(backend.requests("/token").size(), c.tokenRequests);
        EXPECT_EQ(backend.requests("/chat").size(), c.chatRequests);
        EXPECT_EQ(chatRequestsWithIdea(), c.chatRequests);
        EXPECT_FALSE(list->tutorCreatePopup->loadingView->isAnimating());
        // The renewal flag is clear again once the creation ends, whichever way it ended.
        EXPECT_FALSE(list->renewalTried());
        // The popup's stored idea text is emptied after every outcome.
        EXPECT_TRUE(tutorIdeaText.empty());
        const auto& sent = events.events();
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& e) { return e.name == "api_time"; }), 1);
        if (c.opensEditor) {
            auto* opened = qobject_cast<TutorEditViewController*>(top());
            ASSERT_NE(opened, nullptr);
            ASSERT_TRUE(opened->tutorModel.has_value());
            EXPECT_FALSE(opened->tutorModel->name.empty());
            // The draft tutor has no avatar, and each draft task gets the default smiling face.
            EXPECT_EQ(opened->tutorModel->avatar, "");
            for (const auto& t : opened->tutorModel->taskList) EXPECT_EQ(t.avatar, "\U0001F642");
            // A draft, not stored until saved.
            EXPECT_EQ(idsOf(storedTutors()), std::vector<std::string>{"A"});
            EXPECT_EQ(idsOf(list->tutorList), std::vector<std::string>{"A"});
            EXPECT_FALSE(errorShown());
            // The draft is popped so the next case starts from the list again.
            navigation->popViewController(false);
            settle();
        } else {
            EXPECT_EQ(top(), list.data());
            EXPECT_TRUE(errorShown());
            ASSERT_TRUE(lastAPIError.has_value());
            EXPECT_FALSE(lastAPIError->message.empty());
            // The token-failure case has no expected message; its text is whatever the token step
            // stored.
            if (c.errorMessage) {
                EXPECT_EQ(lastAPIError->message, *c.errorMessage);
                EXPECT_EQ(lastAPIError->statusCode, c.errorCode);
            }
            ASSERT_TRUE(list->errorPopup->errorModel.has_value());
            EXPECT_EQ(list->errorPopup->errorModel->message, lastAPIError->message);
        }
    }
}

TEST_F(TutorCreation, ThePopupSendsNothingWithoutTextAndForgetsTheTextWhenDismissed) {
    openList();
    create("");
    // Create with empty text leaves the popup open with no spinner and nothing sent.
    EXPECT_TRUE(popupShown());
    EXPECT_FALSE(list->tutorCreatePopup->loadingView->isAnimating());
    EXPECT_TRUE(backend.requests("/chat").empty());

    // Three spaces are a description: the spinner starts and they are sent.
    list->tutorCreatePopup->inputTextField->setText(QStringLiteral("   "));
    // The answer waits until the spinner has been seen.
    backend.holdRoute("/chat");
    tap(list->tutorCreatePopup->createButton);
    advance(0.3);  // the second tap came within the throttle window: it passes when the window ends
    EXPECT_TRUE(list->tutorCreatePopup->loadingView->isAnimating());
    // While the request is pending, the popup keeps the text exactly as typed, spaces included.
    EXPECT_EQ(tutorIdeaText, "   ");

    // The background hides the popup and stops the spinner; the request still completes.
    tap(list->tutorCreatePopup->opacityButton);
    EXPECT_FALSE(popupShown());
    EXPECT_FALSE(list->tutorCreatePopup->loadingView->isAnimating());
    EXPECT_TRUE(list->tutorCreatePopup->inputTextField->text().isEmpty());
    EXPECT_TRUE(tutorIdeaText.empty());
    backend.releaseRoute("/chat");
    // Dismissing the popup does not cancel the request: its reply still opens the editor.
    ASSERT_TRUE(waitFor([&] { return top() != list.data(); }));
    ASSERT_EQ(backend.requests("/chat").size(), 1u);
    // The body holds the prompt prefix followed by the three untrimmed spaces.
    EXPECT_NE(backend.requests("/chat")[0].body.find("A tutor for:    "), std::string::npos);
}

TEST_F(TutorCreation, ArrivingToCreateOpensThePopupWithTheFieldFocused) {
    // Arriving with create requested, the popup opens only after a delay: it is not there at first
    // but is by 0.8.
    openList(true);
    EXPECT_FALSE(popupShown());
    advance(0.8);
    EXPECT_TRUE(popupShown());
    EXPECT_TRUE(list->tutorCreatePopup->inputTextField->hasFocus());
    // Opening this popup sets the tab-bar popup flag that SetUp had turned off.
    EXPECT_TRUE(ModelManagerImpl::shared().showTabbarPopupPublisher.value());
}

TEST_F(TutorCreation, ThePopupIsWorkedByKeysAloneReturnCreatesAndEscapeCancels) {
    openList();
    tap(list->baseHeader->plusButton);
    advance(0.1);
    ASSERT_TRUE(popupShown());
    // Return on an empty field is Create on an empty field: nothing is sent.
    keyboard::press(window, Qt::Key_Return);
    advance(0.4);
    EXPECT_TRUE(popupShown());
    EXPECT_TRUE(backend.requests("/chat").empty());

    keyboard::type(window, QString::fromStdString(idea));
    EXPECT_EQ(list->tutorCreatePopup->inputTextField->text(), QString::fromStdString(idea));
    // Escape cancels and sends nothing, even with text in the field.
    keyboard::press(window, Qt::Key_Escape);
    advance(0.3);
    EXPECT_FALSE(popupShown()) << "Escape is Cancel";
    EXPECT_TRUE(backend.requests("/chat").empty());

    tap(list->baseHeader->plusButton);
    advance(0.4);
    ASSERT_TRUE(popupShown());
    keyboard::type(window, QString::fromStdString(idea));
    // Return with text is Create: exactly one chat request goes out, carrying the idea.
    keyboard::press(window, Qt::Key_Return);
    settle();
    ASSERT_TRUE(waitFor([&] { return top() != list.data(); }));
    ASSERT_EQ(backend.requests("/chat").size(), 1u);
    EXPECT_EQ(chatRequestsWithIdea(), 1u);
}

TEST_F(TutorCreation, ARequestThatNeverAnswersEndsWithTheClientTimeoutAndTheErrorPopup) {
    // The client's timeout is capped at 0.5 while the backend answers only after 3000, so the
    // client gives up first.
    HttpClient::shared().setTimeoutCap(0.5);
    backend.setFault("/chat", RouteFault{0, "", 3000});
    openList();
    create(idea);
    const bool ended = waitFor([&] { return errorShown(); }, 4000);
    // The cap is lifted before the assertion, so a failure here does not leave it set for later
    // tests.
    HttpClient::shared().setTimeoutCap(0);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(popupShown());
    EXPECT_FALSE(list->tutorCreatePopup->loadingView->isAnimating());
    ASSERT_TRUE(lastAPIError.has_value());
    EXPECT_FALSE(lastAPIError->message.empty());
}

TEST_F(TutorCreation, TheCardFitsAnyWindowAtACardsWidthAndEscapeDismissesIt) {
    struct Case { QSize size; };
    // Sizes range from a narrow phone to a desktop window; each gets a freshly opened list and
    // popup.
    for (auto c : {Case{{320, 480}}, Case{{393, 480}}, Case{{393, 852}}, Case{{1280, 800}}}) {
        SCOPED_TRACE(c.size.width());
        window->resize(c.size);
        openList();
        tap(list->baseHeader->plusButton);
        advance(0.1);
        ASSERT_TRUE(popupShown());
        TutorCreatePopup* popup = list->tutorCreatePopup.get();
        const QRect card(popup->frameView->mapTo(window, QPoint(0, 0)), popup->frameView->size());
        EXPECT_TRUE(window->rect().contains(card)) << card.x() << "," << card.y() << " " << card.width() << "x" << card.height();
        // The card may be no wider than the maximum card width times the design scale, rounded up,
        // with 1 pixel of slack.
        EXPECT_LE(card.width(), int(std::ceil(popupcard::maximumCardWidth * designScale())) + 1);
        // The card is centred horizontally to within 1 pixel.
        EXPECT_NEAR(card.center().x(), window->width() / 2, 1);
        for (ui::Button* button : {popup->cancelButton.get(), popup->createButton.get()})
            EXPECT_TRUE(popup->frameView->rect().contains(button->geometry()));
        // The question keeps its lines: a short window moves the card up rather than squeezing it.
        EXPECT_GE(popup->modelInforLabel->height(), 2 * QFontMetrics(popup->modelInforLabel->font()).height());

        // Escape is the backdrop's tap: the popup hides and forgets the text.
        popup->inputTextField->setText(QStringLiteral("chess"));
        // The key is sent to the field itself, yet it still dismisses the whole popup.
        QTest::keyClick(popup->inputTextField, Qt::Key_Escape);
        advance(0.3);
        EXPECT_FALSE(popupShown());
        EXPECT_TRUE(popup->inputTextField->text().isEmpty());
    }
}
