/*
 * Drives the conversation screen end to end through the shared fixture: each test stores a chat,
 * opens it, works the input bar, context menu or popups, and then checks the history store, the
 * requests the scripted backend recorded and the widgets on screen. advance() moves the fixture's
 * clock, so reply delays, button throttles and popup animations pass in a fixed order, while
 * settle() and the waitFor helpers let queued work and network answers arrive. A scripted backend
 * answer set with setFault stays until clearFaults, so looping tests reset requests, faults and
 * lastAPIError for each case. The helpers at the top build test pictures, their base64 PNG text
 * and counts of recorded analytics events.
 */
#include "AudioFixtures.h"
#include "ChatScreenFixture.h"
#include "PngWriter.h"
#include "Widgets/Label.h"

#include "Views/Cell/Chat/HistoryCell.h"
#include "Views/Components/ChatHeader.h"
#include "Views/TabChat/TabChatViewController.h"
#include "Views/ImageTap/ImageTapViewController.h"
#include "Views/Popup/ActionChatPopup.h"
#include "Views/Popup/ErrorPopup.h"
#include "Views/Popup/NotificationPopup.h"
#include "Views/Popup/RatingPopup.h"
#include "Views/Popup/UpdateTitleChatPopup.h"

#include "Analytics/Analytics.h"
#include "Audio/AudioPlayer.h"
#include "Dispatch/TestScheduler.h"
#include "Services/ChatHistoryStore.h"
#include "Widgets/ActivityIndicator.h"
#include "Widgets/Label.h"

#include <QBuffer>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QClipboard>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTest>

namespace {

// Only the size of this solid-colour picture matters: the scaling test compares the stored
// dimensions with it.
QImage photo(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(96, 140, 190));
    return image;
}

// Encodes the image as PNG in memory and returns base64 text, the form the history keeps message
// images in (the scaling test decodes it back the same way); a failed save gives an empty string.
std::string base64Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64().toStdString();
}

// Counts events with this name whose params carry "value" equal to the given one; events without
// params add nothing, and each match adds the bool as 1.
int eventCount(const Analytics::MemorySink& events, const std::string& name, const std::string& value) {
    int n = 0;
    for (const auto& e : events.events()) n += e.name == name && e.params && e.params->value("value", "") == value;
    return n;
}

}  // namespace

// With 30 stored messages the typed one becomes the 31st and the reply the 32nd, so the reply's
// row is index 31 in section 0.
TEST_F(ChatScreenFixture, TypedMessageShowsPendingRowThenTheReplyAfterTheDelayScrolledIntoView) {
    storeChat("c1", history(30));
    open("c1");
    EXPECT_EQ(screen->headerView->titleLabel->text(), "Weekend in Lisbon");
    EXPECT_TRUE(backend.requests("/chat").empty()) << "opening an existing conversation sends nothing";

    typeAndSend("What should I eat in Lisbon?");
    ASSERT_TRUE(waitFor([&] { return replyWaitsItsDelay(); }));
    // The user's message is stored and the pending row shows while the reply waits its delay.
    EXPECT_EQ(storedChat("c1")->messageList.size(), 31u);
    EXPECT_EQ(storedChat("c1")->messageList.last()->content, "What should I eat in Lisbon?");
    EXPECT_TRUE(probe().isProcessing());
    // A short step is enough for the bar to reset, and the pending row shows as a second section
    // while the reply waits.
    advance(0.1);
    EXPECT_EQ(table()->numberOfSections(), 2);
    EXPECT_TRUE(screen->inputChatView->inputTextView->text().isEmpty()) << "the bar resets 0.1 s after the submit";

    // Stopping 0.3 s short of replyDelay proves the reply is not stored early; the next 0.3 s
    // crosses the delay exactly.
    advance(replyDelay - 0.3);
    EXPECT_EQ(storedChat("c1")->messageList.size(), 31u) << "the reply waits for the model version's delay";
    advance(0.3);
    ASSERT_EQ(storedChat("c1")->messageList.size(), 32u);
    EXPECT_EQ(storedChat("c1")->messageList.last()->role, "assistant");
    EXPECT_FALSE(probe().isProcessing());
    // Once the reply is stored the pending section goes, leaving only the messages.
    EXPECT_EQ(table()->numberOfSections(), 1);
    advance(0.5);
    // The scroll to the new row may take time after the reply lands, so this polls for up to 2000
    // ms rather than checking once.
    EXPECT_TRUE(waitUntil([&] { return rowVisible(0, 31); }, 2000)) << "the reply is scrolled into view";
    EXPECT_EQ(backend.requests("/tts").size(), 0u) << "muted: nothing is read aloud";
}

// Four cases cross a text answer or a picture with a single refused token; a refusal adds one
// /token request and doubles the /chat requests.
TEST_F(ChatScreenFixture, AReplyThatComesAfterTheScreenWasLeftIsStoredAndShownInTheChatTab) {
    struct Case {
        const char* name;
        bool picture;
        bool tokenRefusedOnce;  // the first attempt is refused: a new token and a repeat follow
    };
    const Case cases[] = {
        {"an answer", false, false},
        {"a picture", true, false},
        {"an answer after a refused token", false, true},
        {"a picture after a refused token", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeChat("c1", history(2));
        // The conversation opened from the Chat tab, as a person reaches it.
        TabChatViewController::Dependencies tabDeps;
        tabDeps.speechToTextService =
            std::make_unique<SpeechToTextService>(std::make_shared<ScriptedSpeechRecognizer>(), std::make_shared<TestMicrophone>());
        QPointer<TabChatViewController> tab = new TabChatViewController(std::move(tabDeps));
        navigation = new ui::NavigationController(tab);
        window->show();
        ui::setRootViewController(window, navigation);
        ChatViewController::Dependencies deps;
        deps.speechToTextService =
            std::make_unique<SpeechToTextService>(std::make_shared<ScriptedSpeechRecognizer>(), std::make_shared<TestMicrophone>());
        screen = new ChatViewController(std::move(deps));
        screen->setConversation("c1");
        navigation->pushViewController(screen, false);
        QApplication::setActiveWindow(window);
        settle();
        advance(0.7);
        // true asks for text answers, false for a picture, as the picture tests further down also
        // set it.
        screen->setOutputMode(!c.picture);

        // The question goes out and the person goes back before its reply comes.
        backend.clearRequests();
        // The held route keeps the question unanswered until releaseRoute, so the screen can be
        // popped while it is still out.
        backend.holdRoute("/chat");
        // The last field of RouteFault is the number of refusals, as in the credentials test's
        // table; with 1 only the first attempt is refused.
        if (c.tokenRefusedOnce) backend.setFault("/chat", RouteFault{401, R"({"detail":"Could not validate credentials"})", 0, false, 1});
        typeAndSend("Where should we go next?");
        ASSERT_TRUE(waitFor([&] { return backend.requests("/chat").size() == 1; }));
        // Popping without animation and then flushing deferred deletes destroys the screen before
        // the answer is released, so the reply can only be handled without it.
        navigation->popViewController(false);
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(screen.isNull()) << "the conversation screen is gone";
        backend.releaseRoute("/chat");

        // waitWhileTimeRuns keeps the clock moving, since the reply and any renewal still pass
        // through timed steps; two stored messages plus question and answer make 4.
        ASSERT_TRUE(waitWhileTimeRuns([&] { return storedChat("c1")->messageList.size() == 4; }));
        const MessagePtr answer = storedChat("c1")->messageList.last();
        EXPECT_EQ(answer->role, "assistant");
        EXPECT_EQ(answer->image.has_value(), c.picture);
        // The scripted backend's answer repeats the question, which ties the stored answer to this
        // question.
        EXPECT_NE(answer->content.find("Where should we go next"), std::string::npos) << answer->content;
        // The refusal cases expect exactly one renewal and one resend, so two /chat requests.
        EXPECT_EQ(backend.requests("/token").size(), c.tokenRefusedOnce ? 1u : 0u);
        EXPECT_EQ(backend.requests("/chat").size(), c.tokenRefusedOnce ? 2u : 1u);

        // The Chat tab's card of the conversation shows the answer as its last message.
        settle();
        // The card at section 0, row 1 of the Chat tab's history list is expected to be this
        // conversation's.
        auto* card = qobject_cast<HistoryCell*>(tab->historyTableView->cellForRow({0, 1}));
        ASSERT_NE(card, nullptr);
        // The card shows the content up to its first newline; for a one-line answer find gives
        // npos and substr takes the whole text.
        EXPECT_EQ(card->messageLabel->text().toStdString(), answer->content.substr(0, answer->content.find('\n')));
        // Clearing here keeps a 401 from one case out of the next.
        backend.clearFaults();
    }
}

TEST_F(ChatScreenFixture, ReplyIsReadAloudUnlessMutedAndAgainAfterTheScreenWasCovered) {
    storeChat("c1", history(2));
    // An unmuted voice config; the /tts body checked below must carry this voice.
    ModelManagerImpl::shared().setVoiceConfig(VoiceConfigModel{"nova", false});
    open("c1");

    // Covered by another screen and shown again: replies are read aloud again.
    navigation->pushViewController(new ui::ViewController(), false);
    settle();
    // isDeinit turns true while another screen covers this one and false again once it shows; a
    // reply after that must still be spoken.
    EXPECT_TRUE(probe().isDeinit());
    navigation->popViewController(false);
    settle();
    EXPECT_FALSE(probe().isDeinit());

    typeAndSend("Tell me a story");
    ASSERT_TRUE(waitFor([&] { return replyWaitsItsDelay(); }));
    // The extra 0.35 s past the delay matches the time the other speech tests give a /tts request
    // before it goes out.
    advance(replyDelay + 0.35);
    ASSERT_TRUE(waitFor([&] { return backend.requests("/tts").size() == 1; }));
    const Json body = Json::parse(backend.requests("/tts").front().body);
    EXPECT_EQ(body["voice"], "nova");
    // speakingMessageId is a static, and it must point at the reply just stored, the last message.
    EXPECT_EQ(ChatViewController::speakingMessageId(), storedChat("c1")->messageList.last()->id);
}

TEST_F(ChatScreenFixture, DictationFillsTheInputBarAndTheButtonFollowsIt) {
    storeChat("c1", {});
    open("c1");
    auto* bar = screen->inputChatView.get();
    bar->inputTextView->setText(QString());
    settle();

    // The bar is empty, so the send button acts as the microphone.
    bar->sendButton->click();  // microphone: starts dictating
    settle();
    EXPECT_EQ(ChatViewController::currentSendButtonState(), SendButtonState::recording);
    recognizer->emit(SpeechRecognitionEvent::partial("hello world"));
    settle();
    EXPECT_EQ(bar->inputTextView->text(), " hello world") << "dictated text starts after one space";
    // After the pause the text so far stays, and the next partial is appended instead of replacing
    // it: " hello world" then " again".
    recognizer->emit(SpeechRecognitionEvent::endOfUtterance());  // a pause fixes the prefix
    settle();
    recognizer->emit(SpeechRecognitionEvent::partial("again"));
    settle();
    EXPECT_EQ(bar->inputTextView->text(), " hello world again");

    // Other tests also step 0.4 s before a second click on the send button, for the same reason.
    advance(0.4);  // past the button's throttle
    bar->sendButton->click();  // stop: text is there, so the button offers to send
    settle();
    EXPECT_EQ(ChatViewController::currentSendButtonState(), SendButtonState::send);
    // Stopping with text in the bar puts the screen back in typing mode.
    EXPECT_EQ(probe().chatMode(), ChatInputMode::typing);
}

TEST_F(ChatScreenFixture, ARecordingThatEndsByItselfLeavesTheStopSquare) {
    storeChat("c1", {});
    open("c1");
    auto* bar = screen->inputChatView.get();
    bar->inputTextView->setText(QString());
    settle();
    bar->sendButton->click();
    settle();
    ASSERT_EQ(ChatViewController::currentSendButtonState(), SendButtonState::recording);
    recognizer->emit(SpeechRecognitionEvent::partial("turn on the lights"));
    // A final result ends the recording without a click.
    recognizer->emit(SpeechRecognitionEvent::final("turn on the lights"));
    settle();
    EXPECT_EQ(ChatViewController::currentSendButtonState(), SendButtonState::send) << "the recogniser finished: the text can be sent";

    // The bar is emptied so the next click starts recording again instead of sending.
    bar->inputTextView->setText(QString());
    advance(0.4);
    bar->sendButton->click();
    settle();
    ASSERT_EQ(ChatViewController::currentSendButtonState(), SendButtonState::recording);
    // A recogniser failure with no text returns the button to the microphone.
    recognizer->emit(SpeechRecognitionEvent::failure(Error{"Speech", 1, "no speech"}));
    settle();
    EXPECT_EQ(ChatViewController::currentSendButtonState(), SendButtonState::microphone);

    // No microphone: nothing records and the button stays a microphone.
    recognizer->setAvailability(Error{"Speech", 2, "No speech model is installed."});
    advance(0.4);
    bar->sendButton->click();
    settle();
    EXPECT_EQ(ChatViewController::currentSendButtonState(), SendButtonState::microphone);
    bool shown = false;
    // Any visible label under the screen with the availability error's exact text counts as the
    // reason being shown.
    for (auto* label : screen->findChildren<ui::Label*>())
        if (label->isVisible() && label->text() == QStringLiteral("No speech model is installed.")) shown = true;
    EXPECT_TRUE(shown) << "the reason is on screen";
}

TEST_F(ChatScreenFixture, PhotoIsScaledStoredAndSentWithTheMessage) {
    storeChat("c1", {});
    open("c1");
    // A 1024x512 photo has a 2:1 aspect; scaled so its longest side is 256 it becomes 256x128, as
    // checked below.
    screen->didSelect(photo(1024, 512));
    settle();
    ASSERT_TRUE(probe().imageMess().has_value());

    typeAndSend("What colour is this?");
    ASSERT_TRUE(waitFor([&] { return backend.requests("/chat").size() == 1; }));
    const ChatPtr chat = storedChat("c1");
    ASSERT_EQ(chat->messageList.size(), 1u);
    ASSERT_TRUE(chat->messageList.at(0)->image.has_value());
    // The stored image is base64 PNG text; decoding it back gives the size the scaler produced.
    const QImage stored = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(*chat->messageList.at(0)->image.text())));
    EXPECT_EQ(stored.size(), QSize(256, 128)) << "scaled to the configured longest side";
    const std::string body = backend.requests("/chat").front().body;
    // The request carries the photo as a PNG data URL in its body.
    EXPECT_NE(body.find("data:image/png;base64,"), std::string::npos);
    advance(0.2);
    // 0.2 s after the send the bar no longer holds the photo.
    EXPECT_FALSE(probe().imageMess().has_value()) << "the bar lets go of the sent photo";
}

TEST_F(ChatScreenFixture, PhotoThatCannotBeScaledSendsNothingAndKeepsTheBar) {
    storeChat("c1", {});
    open("c1");
    // A null QImage is set straight in the probe, so the send reaches scaling with nothing to
    // scale.
    probe().imageMess() = QImage();  // a photo with no pixels: the scaler gives nothing
    typeAndSend("Look at this");
    advance(0.5);
    settle();

    // A failed scale stores nothing, sends nothing, clears loading and processing, shows the error
    // and keeps both the text and the photo for another try.
    EXPECT_TRUE(storedChat("c1")->messageList.empty());
    EXPECT_TRUE(backend.requests("/chat").empty()) << "no request goes out without the stored message";
    EXPECT_FALSE(screen->isLoading());
    EXPECT_FALSE(probe().isProcessing());
    EXPECT_TRUE(screen->errorPopup->isVisible());
    EXPECT_EQ(screen->inputChatView->inputTextView->text(), "Look at this");
    EXPECT_TRUE(probe().imageMess().has_value());
}

TEST_F(ChatScreenFixture, GeneratedPictureKeepsThePendingRowUntilItIsStored) {
    storeChat("c1", {});
    open("c1");
    // Picture output: the answer is a generated image rather than text.
    screen->setOutputMode(false);
    typeAndSend("A tram on a hill at sunset");
    EXPECT_TRUE(probe().isProcessing());
    // Generation runs through timed steps, so the clock keeps moving until the picture's message
    // is stored after the request.
    ASSERT_TRUE(waitWhileTimeRuns([&] { return storedChat("c1")->messageList.size() == 2; }));
    const MessagePtr picture = storedChat("c1")->messageList.last();
    EXPECT_EQ(picture->role, "assistant");
    ASSERT_TRUE(picture->image.has_value());
    // rfind with position 0 is a prefix check: the picture's address must point at the local
    // backend.
    EXPECT_EQ(picture->image.text()->rfind("http://127.0.0.1:", 0), 0u);
    // The caption (also the history's preview) is a prompt made from what was typed, not the
    // rewrite instruction echoed back.
    EXPECT_EQ(picture->content, "A vivid, detailed digital painting of a tram on a hill at sunset, soft light, rich colours, high detail");
    EXPECT_FALSE(probe().isProcessing());
    // logged searches the fixture's captured log for this prefix.
    EXPECT_TRUE(logged("===> image reply: "));
}

// refusals is how many times /chat is refused before it answers normally; a credential refusal
// triggers exactly one renewal and one resend.
TEST_F(ChatScreenFixture, RefusedCredentialsRenewTheTokenOnceThenShowTheError) {
    const std::string backendRefusal = R"({"detail":"Could not validate credentials"})";
    const std::string commonRefusal =
        R"({"error":{"message":"Incorrect API key provided.","type":"invalid_request_error","code":"invalid_api_key"}})";
    struct Case {
        const char* name;
        int status;
        std::string body;
        int refusals;
        std::size_t chatRequests;
        std::size_t tokenRequests;
        std::string shownMessage;  // empty: no error shown
        bool tokenServiceDown = false;  // the renewal itself fails with a 500
    };
    // Once: renewal and resend succeed, 2 chat and 1 token request, no error. Twice: the resend is
    // refused too and its message shows. A 429 quota answer is not a credential refusal, so 1 chat
    // and no renewal. A failed renewal stops after 1 chat request and shows the renewal's own
    // error.
    const Case cases[] = {
        {"backend refusal once", 401, backendRefusal, 1, 2, 1, ""},
        {"backend refusal twice", 401, backendRefusal, 2, 2, 1, "Could not validate credentials"},
        {"common-shape 401 once", 401, commonRefusal, 1, 2, 1, ""},
        {"common-shape 401 twice", 401, commonRefusal, 2, 2, 1, "Incorrect API key provided."},
        {"common-shape quota", 429,
         R"({"error":{"message":"You exceeded your current quota, please check your plan.","type":"insufficient_quota","code":"insufficient_quota"}})",
         1, 1, 0, "You exceeded your current quota, please check your plan."},
        {"backend refusal once, renewal fails", 401, backendRefusal, 1, 1, 1, "Invalid response format", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        lastAPIError.reset();
        backend.setFault("/chat", RouteFault{c.status, c.body, 0, false, c.refusals});
        // The token route answers with a 500 only in the last case, making the renewal itself
        // fail.
        if (c.tokenServiceDown) backend.setFault("/token", RouteFault{500, R"({"detail":"Token service down"})"});
        storeChat("c1", {});
        open("c1");
        typeAndSend("Hello");
        const bool errorShown = !c.shownMessage.empty();
        ASSERT_TRUE(waitFor([&] { return backend.requests("/chat").size() == c.chatRequests; }));
        // Either the error popup or a reply waiting out its delay marks the end of the exchange.
        ASSERT_TRUE(waitFor([&] { return errorShown ? screen->errorPopup->isVisible() : replyWaitsItsDelay(); }));
        advance(replyDelay + 0.5);
        EXPECT_EQ(backend.requests("/token").size(), c.tokenRequests) << "one renewal per request";
        EXPECT_EQ(backend.requests("/chat").size(), c.chatRequests);
        EXPECT_EQ(screen->errorPopup->isVisible(), errorShown);
        // With an error only the user's message is stored; otherwise it and the reply, and the
        // resend never stores the question a second time.
        EXPECT_EQ(storedChat("c1")->messageList.size(), errorShown ? 1u : 2u) << "the resend stores nothing new";
        if (errorShown) {
            ASSERT_TRUE(lastAPIError.has_value());
            EXPECT_EQ(lastAPIError->message, c.shownMessage);
            // statusCode is text; a failed renewal reports the token service's 500 instead of the
            // chat route's 401.
            EXPECT_EQ(lastAPIError->statusCode, std::to_string(c.tokenServiceDown ? 500 : c.status));
        }
        backend.clearFaults();
        // Clearing the captured log keeps one case's lines out of the next.
        logs.clear();
    }
}

TEST_F(ChatScreenFixture, WithoutAModelVersionNothingIsSentAndTheUserIsToldWhy) {
    storeChat("c1", {});
    open("c1");
    // The model version is taken away after opening, so the screen is ready but has no model to
    // ask.
    currentModelVersion.reset();
    typeAndSend("Hello");
    ASSERT_TRUE(waitFor([&] { return screen->errorPopup->isVisible(); }));
    advance(replyDelay + 0.5);
    EXPECT_TRUE(backend.requests("/chat").empty());
    ASSERT_TRUE(lastAPIError.has_value());
    EXPECT_EQ(lastAPIError->message, APIClient::noModelError().message);
    // With no model the question is still stored but no request goes out, and the error shown is
    // APIClient::noModelError.
    EXPECT_EQ(storedChat("c1")->messageList.size(), 1u) << "the user's message is kept, no answer is stored";
}

TEST_F(ChatScreenFixture, ReadingAloudNeedsAudioAndShowsTheServicesMessage) {
    // Both the model manager and the saved defaults get an unmuted voice, so nothing on either
    // side keeps the reading silent.
    ModelManagerImpl::shared().setVoiceConfig(VoiceConfigModel{"nova", false});
    UserDefaultService::shared().setVoiceConfig(VoiceConfigModel{"nova", false});
    storeChat("c1", {});
    open("c1");
    struct Case {
        const char* name;
        int status;
        std::string body;
        QString shown;
    };
    // A JSON error message shows the service's own text whatever the status; an HTML page or plain
    // text with a 200 shows the generic no-audio message.
    const Case cases[] = {
        {"a quota message with a 200", 200, R"({"error":{"message":"You exceeded your current quota.","type":"insufficient_quota"}})",
         QStringLiteral("You exceeded your current quota.")},
        {"a quota message with a 429", 429, R"({"error":{"message":"You exceeded your current quota.","type":"insufficient_quota"}})",
         QStringLiteral("You exceeded your current quota.")},
        {"an HTML page", 200, "<html><body>Gateway</body></html>", QStringLiteral("The speech service sent no audio.")},
        {"plain text", 200, "audio goes here", QStringLiteral("The speech service sent no audio.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.setFault("/tts", RouteFault{c.status, c.body});
        // Reset so the check below sees whether this case kept anything as a clip.
        ChatViewController::lastSpeechAudio().reset();
        screen->speakMessage(MessageModel("m1", "assistant", std::string("Read me: ") + c.name, std::nullopt));
        advance(0.35);
        QWidget* toast = nullptr;
        ASSERT_TRUE(waitFor([&] {
            settle();
            // The toast is found by its object name under the screen.
            toast = screen->findChild<QWidget*>(QStringLiteral("ui.toast"));
            return toast != nullptr;
        }));
        auto* label = toast->findChild<ui::Label*>();
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().contains(c.shown)) << label->text().toStdString();
        // The screenshot is taken only when the variable names a folder, and only for the first
        // case, found by comparing the case's address with the array's first element.
        if (const QString dir = qEnvironmentVariable("OXU_SCREENSHOTS"); !dir.isEmpty() && &c == &cases[0]) {
            QDir().mkpath(dir);
            window->grab().save(QDir(dir).filePath(QStringLiteral("chat-read-aloud-refused.png")));
        }
        EXPECT_FALSE(ChatViewController::lastSpeechAudio().has_value()) << "nothing that is not audio is kept as the clip";
        // Five seconds let this toast go, and flushing deferred deletes removes it, so the next
        // case's search finds only its own toast.
        advance(5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A text over the service's 4,096 characters goes in parts, in order, and plays as one clip.
    const std::string frame = std::string("\xFF\xFB\x90\x00", 4) + std::string(200, '\0');
    // Every part of the long text is answered with the same frame bytes, so the joined clip is
    // easy to check.
    backend.setFault("/tts", RouteFault{200, frame});
    std::string text;
    // Sentences are added until the text reaches 9000 characters; split into parts of at most 4096
    // that needs three requests.
    for (int sentence = 0; text.size() < 9000; ++sentence) text += "Sentence number " + std::to_string(sentence) + " is here. ";
    backend.clearRequests();
    ChatViewController::lastSpeechAudio().reset();
    screen->speakMessage(MessageModel("m2", "assistant", text, std::nullopt));
    advance(0.35);
    ASSERT_TRUE(waitFor([&] { return ChatViewController::lastSpeechAudio().has_value(); }));
    const auto parts = backend.requests("/tts");
    ASSERT_EQ(parts.size(), 3u);
    std::string rejoined;
    for (const auto& part : parts) {
        const std::string input = Json::parse(part.body)["input"].get<std::string>();
        // The limit is counted in QString length; the text is ASCII, so that equals its byte
        // count.
        EXPECT_LE(QString::fromStdString(input).size(), 4096);
        rejoined += input;
    }
    // Joining the parts' inputs in request order must give back the exact text: nothing lost,
    // repeated or reordered.
    EXPECT_EQ(rejoined, text);
    // The clip is the three answers concatenated in the order the parts were sent.
    EXPECT_EQ(*ChatViewController::lastSpeechAudio(), frame + frame + frame);
}

TEST_F(ChatScreenFixture, AGeneratedPictureThatDoesNotLoadIsNotStored) {
    struct Case {
        const char* name;
        std::string body;
    };
    // A 2x2 RGB picture needs 12 bytes of pixels, here all set to 200; cutting the encoding in
    // half gives a PNG that cannot be decoded.
    const std::string png = PngWriter::encode(2, 2, std::vector<std::uint8_t>(12, 200));
    const Case cases[] = {
        {"a truncated PNG", png.substr(0, png.size() / 2)},
        {"an HTML page", "<html><body>Not a picture</body></html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lastAPIError.reset();
        // The images route answers with a 200 but a body that is not a loadable picture.
        backend.setFault("/images", RouteFault{200, c.body});
        storeChat("c1", {});
        open("c1");
        screen->setOutputMode(false);
        typeAndSend("A tram on a hill at sunset");
        ASSERT_TRUE(waitWhileTimeRuns([&] { return screen->errorPopup->isVisible(); }));
        // A picture that cannot be loaded is never stored, so only the question remains and the
        // pending row goes.
        EXPECT_EQ(storedChat("c1")->messageList.size(), 1u) << "only the user's request is stored";
        EXPECT_FALSE(probe().isProcessing());
        ASSERT_TRUE(lastAPIError.has_value());
        EXPECT_NE(lastAPIError->message.find("could not be loaded"), std::string::npos) << lastAPIError->message;
        backend.clearFaults();
    }
}

TEST_F(ChatScreenFixture, AGeneratedPictureTheHistoryCannotTakeIsAFailure) {
    Analytics::MemorySink events;
    storeChat("c1", {});
    open("c1");
    // The history takes the user's request but refuses the picture's message.
    ASSERT_TRUE(ChatHistoryStore::openDefault().value()->db().exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON message WHEN NEW.image LIKE 'http%' "
        "BEGIN SELECT RAISE(ABORT, 'disk is full'); END").ok());
    screen->setOutputMode(false);
    typeAndSend("A tram on a hill at sunset");
    ASSERT_TRUE(waitWhileTimeRuns([&] { return screen->errorPopup->isVisible(); }));
    EXPECT_EQ(storedChat("c1")->messageList.size(), 1u) << "only the user's request is stored";
    EXPECT_FALSE(probe().isProcessing()) << "the pending row goes";
    ASSERT_TRUE(lastAPIError.has_value());
    EXPECT_NE(lastAPIError->message.find("could not be saved"), std::string::npos) << lastAPIError->message;
    EXPECT_NE(lastAPIError->message.find("disk is full"), std::string::npos) << lastAPIError->message;
    // A refused save counts as a failed request: one fail and one chat api_error, and no success
    // events.
    EXPECT_EQ(eventCount(events, "api_request", "fail"), 1);
    EXPECT_EQ(eventCount(events, "api_request", "success"), 0);
    EXPECT_EQ(eventCount(events, "api_success", "chat"), 0);
    EXPECT_EQ(eventCount(events, "api_error", "chat"), 1);
    // The image-reply log line is only expected once a picture has been stored, as in the
    // generated-picture test.
    EXPECT_FALSE(logged("===> image reply: "));
}

TEST_F(ChatScreenFixture, LongPressMenuOffersActionsByKindOfMessage) {
    storeChat("c1", {message("u", "user", "Hi there"), message("p", "assistant", "https://img.test/tram.png"),
                     message("a", "assistant", "Hello!"), message("s", "system", "Be kind")});
    open("c1");
    struct Case {
        int row;
        std::vector<QString> titles;
    };
    // User messages offer Edit, a picture reply Save Image, and text replies and system messages
    // Read, each after Copy and Share.
    for (const Case& c : {Case{0, {"Copy", "Share", "Edit"}}, Case{1, {"Copy", "Share", "Save Image"}},
                          Case{2, {"Copy", "Share", "Read"}}, Case{3, {"Copy", "Share", "Read"}}}) {
        SCOPED_TRACE(c.row);
        std::vector<QString> titles;
        for (const auto& action : screen->contextMenuActions(ui::IndexPath{0, c.row})) titles.push_back(action.title);
        EXPECT_EQ(titles, c.titles);
    }
    // Setting the probe's flag directly makes the pending section exist for the check below.
    probe().isProcessing() = true;
    EXPECT_TRUE(screen->contextMenuActions(ui::IndexPath{1, 0}).empty()) << "the pending row has no menu";
    probe().isProcessing() = false;

    // Copy of a picture reply copies its caption, not the address.
    screen->contextMenuActions(ui::IndexPath{0, 1})[0].handler();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Here is your image");
}

TEST_F(ChatScreenFixture, EditRewritesTheMessageAndDropsTheLaterOnes) {
    storeChat("c1", {message("u1", "user", "First"), message("a1", "assistant", "Answer one"),
                     message("u2", "user", "Second"), message("a2", "assistant", "Answer two")});
    open("c1");
    // Index 2 of a user message's menu is Edit.
    screen->contextMenuActions(ui::IndexPath{0, 0})[2].handler();
    advance(0.5);
    EXPECT_EQ(probe().chatMode(), ChatInputMode::editing);
    EXPECT_EQ(screen->inputChatView->inputTextView->text(), "First");

    screen->inputChatView->inputTextView->setText("First, but better");
    settle();
    screen->inputChatView->sendButton->click();
    ASSERT_TRUE(waitFor([&] { return backend.requests("/chat").size() == 1; }));
    const ChatPtr chat = storedChat("c1");
    // The edit keeps the message's id, replaces its text and drops all three later messages before
    // the new request goes out.
    ASSERT_EQ(chat->messageList.size(), 1u);
    EXPECT_EQ(chat->messageList.at(0)->id, "u1");
    EXPECT_EQ(chat->messageList.at(0)->content, "First, but better");
    // Once the edit is sent the probe holds no edited message.
    EXPECT_FALSE(probe().editMessageModel().has_value());
}

TEST_F(ChatScreenFixture, AnEditClosedOrReplacedWhileItsPhotoIsScaledChangesNoMessage) {
    struct Case {
        const char* name;
        // Run while the photo's scale is still held, to end or move the edit before the scaled
        // photo returns.
        std::function<void()> interrupt;
        std::optional<std::string> editingAfter;  // the edit open once the scaled photo is back
    };
    const Case cases[] = {
        {"Edit on another message", [&] { screen->contextMenuActions(ui::IndexPath{0, 2})[2].handler(); }, "u2"},
        {"the banner's close button", [&] { screen->inputChatView->editCloseButton->click(); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with every scheduler back on the test clock, which undoes the held
        // scaler installed by the previous case.
        Schedulers::installAll(time.scheduler);
        backend.clearRequests();
        // Only u1 has a photo, so opening its edit loads that photo into the bar.
        storeChat("c1", {message("u1", "user", "First", base64Png(photo(64, 48))), message("a1", "assistant", "Answer one"),
                         message("u2", "user", "Second")});
        open("c1");
        screen->contextMenuActions(ui::IndexPath{0, 0})[2].handler();
        advance(0.5);
        ASSERT_EQ(probe().editMessageModel().value_or(MessageModel()).id, "u1");
        ASSERT_TRUE(probe().imageMess().has_value());

        // The photo is scaled off the main thread; here the scale waits until the test lets it go.
        auto scaler = std::make_shared<TestScheduler>();
        // The second scheduler takes the photo scaling and holds its work until runUntilIdle; the
        // others stay on the test clock.
        Schedulers::install(time.scheduler, scaler, time.scheduler, time.scheduler);
        screen->inputChatView->inputTextView->setText("First, rewritten");
        settle();
        screen->inputChatView->sendButton->click();
        settle();
        ASSERT_GT(scaler->pendingCount(), 0u) << "the photo is being scaled";
        ASSERT_TRUE(screen->isLoading());

        c.interrupt();
        advance(0.5);
        // The held scale finishes only now, after the edit was moved or closed, so its result must
        // be dropped.
        scaler->runUntilIdle();
        settle();

        const ChatPtr chat = storedChat("c1");
        ASSERT_EQ(chat->messageList.size(), 3u) << "nothing was rewritten or dropped";
        EXPECT_EQ(chat->messageList.at(0)->content, "First");
        EXPECT_EQ(chat->messageList.at(2)->content, "Second");
        // The scaled photo from u1 must not land on u2, the message the edit may have moved to.
        EXPECT_FALSE(chat->messageList.at(2)->image.has_value());
        EXPECT_TRUE(backend.requests("/chat").empty()) << "nothing is sent for an edit that was closed";
        EXPECT_FALSE(screen->isLoading()) << "the send button takes clicks again";
        EXPECT_FALSE(screen->errorPopup->isVisible());
        // Compared as optionals: the id of the open edit, or nullopt when none is open.
        EXPECT_EQ(probe().editMessageModel() ? std::optional<std::string>(probe().editMessageModel()->id) : std::nullopt,
                  c.editingAfter);
    }
}

TEST_F(ChatScreenFixture, ReadAndSaveImageActions) {
    // makePicture gives an address the local backend serves, so Save Image can download it.
    const std::string pictureURL = makePicture("a tram");
    storeChat("c1", {message("a", "assistant", "Hello there!"), message("p", "assistant", pictureURL)});
    ModelManagerImpl::shared().setVoiceConfig(VoiceConfigModel{"echo", false});
    open("c1");

    // Read: the speaking indicator moves to the message and its text goes to the speech service.
    screen->contextMenuActions(ui::IndexPath{0, 0})[2].handler();
    EXPECT_EQ(ChatViewController::speakingMessageId(), "a");
    advance(0.3);
    ASSERT_TRUE(waitFor([&] { return ChatViewController::lastSpeechAudio().has_value(); }));
    EXPECT_EQ(Json::parse(backend.requests("/tts").front().body)["input"], "Hello there!");
    // Reading the same text again plays the cached clip.
    screen->contextMenuActions(ui::IndexPath{0, 0})[2].handler();
    advance(0.3);
    // The second reading of the same text plays the cached clip, so still only one /tts request.
    EXPECT_EQ(backend.requests("/tts").size(), 1u);

    // Save Image: downloaded over http and written under a name of the app's own.
    const QString pictures = QDir(qEnvironmentVariable("OXU_HOME")).filePath("Pictures");
    // The folder is listed before and after so only the newly written file is examined.
    const QStringList before = QDir(pictures).entryList(QDir::Files);
    screen->contextMenuActions(ui::IndexPath{0, 1})[2].handler();
    ASSERT_TRUE(waitFor([&] { return QDir(pictures).entryList(QDir::Files).size() == before.size() + 1; }));
    QStringList added = QDir(pictures).entryList(QDir::Files);
    for (const QString& name : before) added.removeAll(name);
    ASSERT_EQ(added.size(), 1);
    EXPECT_TRUE(added.front().startsWith("OXU-")) << added.front().toStdString();
    // The saved name is not taken from the picture's address or description.
    EXPECT_FALSE(added.front().contains("tram"));
}

// A picture that cannot be fetched says so on the screen, as a failed write does.
TEST_F(ChatScreenFixture, SaveImageOfAPictureThatCannotBeLoadedToastsTheFailure) {
    // The backend serves no picture at this path, so the download fails.
    const std::string missing = backend.url("/images/no-such-picture.png");
    storeChat("c1", {message("p", "assistant", missing)});
    open("c1");
    const QString pictures = QDir(qEnvironmentVariable("OXU_HOME")).filePath("Pictures");
    const auto actions = screen->contextMenuActions(ui::IndexPath{0, 0});
    ASSERT_EQ(actions.size(), 3u);
    ASSERT_EQ(actions[2].title, QStringLiteral("Save Image"));
    actions[2].handler();
    // The failure shows as a visible "Save error" label, and nothing is written to the folder.
    ASSERT_TRUE(waitFor([&] {
        for (auto* label : screen->findChildren<ui::Label*>())
            if (label->isVisible() && label->text() == QStringLiteral("Save error")) return true;
        return false;
    }));
    EXPECT_TRUE(QDir(pictures).entryList(QDir::Files).isEmpty());
}

TEST_F(ChatScreenFixture, RenameKeepsToTheConfiguredLengthAndRefusesAnEmptyTitle) {
    LimitConfigModel limits;
    // Titles are limited to 10 characters, so "Porto in spring" is cut to "Porto in s".
    limits.chat_name = 10;
    RemoteConfigManagerImpl::shared().limitConfigPublisher.accept(limits);
    storeChat("c1", {});
    open("c1");
    screen->presentActionPopup();
    settle();
    // The header's menu is presented as a view controller, found through the screen's presenter.
    auto* menu = qobject_cast<ActionChatPopup*>(screen->presenter()->presentedViewController());
    ASSERT_NE(menu, nullptr) << "the header's menu opens the action popover";
    menu->renameButton->click();
    settle();
    advance(0.5);
    auto* popup = screen->updateTitleChatPopup.get();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->titleChatTextView->text(), "Weekend in Lisbon");

    // An empty title is typed in, and the rename is refused.
    popup->titleChatTextView->setText(QString());
    settle();
    popup->renameButton->click();
    settle();
    EXPECT_TRUE(popup->isVisible()) << "an empty title is refused and the popup stays";
    EXPECT_EQ(storedChat("c1")->title, "Weekend in Lisbon");

    popup->titleChatTextView->setFocus();
    // The characters are typed one by one, so the length limit stops the input at 10.
    QTest::keyClicks(popup->titleChatTextView, "Porto in spring");
    advance(0.4);
    popup->renameButton->click();
    settle();
    EXPECT_EQ(storedChat("c1")->title, "Porto in s") << "typing stops at the configured length";
    EXPECT_EQ(screen->headerView->titleLabel->text(), "Porto in s");
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(ChatScreenFixture, DeleteAsksFirstThenRemovesTheConversationAndLeaves) {
    storeChat("c1", history(2));
    open("c1");
    // The screen is covered and shown again before the delete.
    navigation->pushViewController(new ui::ViewController(), false);
    navigation->popViewController(false);
    settle();

    screen->didTapDelete();
    advance(0.5);
    ASSERT_TRUE(screen->notificationPopup->isVisible());
    // The first step only opens the confirmation popup; nothing is removed until it is accepted.
    EXPECT_NE(storedChat("c1"), nullptr) << "nothing is deleted before the confirmation";
    screen->handlePopupAccept();
    settle();
    // storedChat gives nullptr once the conversation is removed.
    EXPECT_EQ(storedChat("c1"), nullptr);
}

TEST_F(ChatScreenFixture, TaskConversationsGetTheirGreetingUnlessTheTemplateOrTheTaskIsMissing) {
    // One tutor with one task, k1, so only that task id is known.
    TutorModel tutor{"t1", "Coach", "", "", "Be a coach.", false, {TaskModel{"k1", "Grammar", "✍️", "Check my grammar", ""}}};
    RemoteConfigManagerImpl::shared().allTutorListPublisher.accept({tutor});
    struct Case {
        std::optional<std::string> taskID;
        std::string templateText;
        bool greeted;
        bool usageRecorded;
    };
    // A known task with a template containing the placeholder greets and records usage; an empty
    // template records usage but sends nothing; an empty task id does neither.
    for (const Case& c : {Case{"k1", "Greet me for: replace_task_prompt", true, true}, Case{"k1", "", false, true},
                          Case{"", "Greet me for: replace_task_prompt", false, false}}) {
        SCOPED_TRACE(c.taskID.value_or("none") + "/" + c.templateText);
        RemoteConfigManagerImpl::shared().taskFirstMessagePublisher.accept(c.templateText);
        // Usage is cleared per case so the count below starts at zero.
        ModelManagerImpl::shared().removeTutorHistory("t1");
        backend.clearRequests();
        storeChat("c1", {}, c.taskID, "t1");
        open("c1");
        // The result is not asserted: the wait is long when a greeting is expected and short when
        // none should come, and the count is checked next.
        waitFor([&] { return !backend.requests("/chat").empty(); }, c.greeted ? 5000 : 300);
        EXPECT_EQ(backend.requests("/chat").size(), c.greeted ? 1u : 0u);
        EXPECT_FALSE(screen->isLoading()) << "the loading state never outlives the opening";
        EXPECT_EQ(ModelManagerImpl::shared().historyTaskPublisher.value().size(), c.usageRecorded ? 1u : 0u);
    }
}

TEST_F(ChatScreenFixture, RatingPopupShowsOnTheConfiguredReply) {
    // Enabled, showing on the second reply.
    RemoteConfigManagerImpl::shared().ratingPublisher.accept(RatingPopupRCModel{RatingHomeModel{}, ChatAPIModel{true, 2}});
    storeChat("c1", {});
    open("c1");
    for (int reply = 1; reply <= 2; ++reply) {
        SCOPED_TRACE(reply);
        advance(0.4);
        typeAndSend("Question");
        ASSERT_TRUE(waitFor([&] { return replyWaitsItsDelay(); }));
        // Cleared so each reply's log lines start fresh.
        logs.clear();
        advance(replyDelay + 0.1);
        EXPECT_EQ(screen->ratingPopup->isVisible(), reply == 2);
    }
    // count_chat moves from 0 to 1 once the popup has shown.
    EXPECT_EQ(UserDefaultService::shared().ratingConfig().count_chat, 1);
}

TEST_F(ChatScreenFixture, ModelChosenOnTheScreenSetsTheHistoryLimitWhileTheChatKeepsItsModel) {
    ModelVersionModel shortMemory = version();
    shortMemory.id = "v2";
    shortMemory.model.id = "model-y";
    // A version that keeps only one earlier message of history.
    shortMemory.history_limit = 1;
    ModelConfigModel catalogue;
    catalogue.versions = {version(), shortMemory};
    RemoteConfigManagerImpl::shared().modelConfigPublisher.accept(catalogue);
    storeChat("c1", history(4));
    open("c1");

    ModelManagerImpl::shared().hasChatHomePublisher.accept(false);
    // The model chosen on the screen becomes the current version.
    screen->selectModel(shortMemory);
    ASSERT_TRUE(currentModelVersion.has_value());
    EXPECT_EQ(currentModelVersion->id, "v2");

    typeAndSend("Only this one");
    ASSERT_TRUE(waitFor([&] { return backend.requests("/chat").size() == 1; }));
    const Json body = Json::parse(backend.requests("/chat").front().body);
    // The chat keeps the model it was stored with, model-x, but takes the history limit of 1 from
    // the chosen version: the developer message plus the last one.
    EXPECT_EQ(body["model"], "model-x") << "the conversation answers with its own model";
    ASSERT_EQ(body["messages"].size(), 2u) << "the developer message and the last message only";
    EXPECT_EQ(body["messages"][1]["content"], "Only this one");
}

TEST_F(ChatScreenFixture, TextTypedInAnotherScreenIsSentWhenTheConversationOpens) {
    storeChat("c1", {});
    // The second argument is text typed on another screen, sent once the conversation opens.
    open("c1", "Plan a day in Porto");
    ASSERT_TRUE(waitFor([&] { return backend.requests("/chat").size() == 1; }));
    ASSERT_EQ(storedChat("c1")->messageList.size(), 1u);
    EXPECT_EQ(storedChat("c1")->messageList.at(0)->content, "Plan a day in Porto");
    advance(0.1);
    // Shortly after that send the bar is empty.
    EXPECT_TRUE(screen->inputChatView->inputTextView->text().isEmpty());
}

TEST_F(ChatScreenFixture, WhatAConversationOpensWithWaitsForItsLateChatListAndHappensOnce) {
    TutorModel tutor{"t1", "Coach", "", "", "Be a coach.", false, {TaskModel{"k1", "Grammar", "✍️", "Check my grammar", ""}}};
    RemoteConfigManagerImpl::shared().allTutorListPublisher.accept({tutor});
    struct Case {
        const char* name;
        std::string firstMessage;
        std::optional<std::string> taskID;
        std::vector<std::string> storedRoles;
    };
    const Case cases[] = {
        {"a message typed in another screen", "Plan a day in Porto", std::nullopt, {"user", "assistant"}},
        {"a task conversation's greeting", "", "k1", {"assistant"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        // On a busy machine the chat list that holds the new conversation reaches the screen
        // long after its opening delay.
        storeChat("other", {});
        open("c1", c.firstMessage);
        advance(3);
        // Three seconds on, nothing has gone out, because c1 is still unknown.
        EXPECT_TRUE(backend.requests("/chat").empty());
        // Storing c1 publishes it at last, and the opening message or greeting follows once.
        storeChat("c1", {}, c.taskID, "t1");
        settle();

        ASSERT_TRUE(waitFor([&] { return backend.requests("/chat").size() == 1; }));
        ASSERT_TRUE(waitFor([&] { return replyWaitsItsDelay(); }));
        advance(replyDelay + 1);
        // Storing the message and the reply published the list again: nothing is sent twice.
        advance(1);
        EXPECT_EQ(backend.requests("/chat").size(), 1u);
        std::vector<std::string> roles;
        // load takes one snapshot of the message list to iterate.
        const MessageListPtr stored = storedChat("c1")->messageList.load();
        for (const MessagePtr& m : *stored) roles.push_back(m->role);
        // A typed message stores the question and its reply; a greeting stores only the
        // assistant's message.
        EXPECT_EQ(roles, c.storedRoles);
        if (!c.firstMessage.empty()) {
            EXPECT_EQ(storedChat("c1")->messageList.at(0)->content, c.firstMessage);
            EXPECT_TRUE(screen->inputChatView->inputTextView->text().isEmpty()) << "the message went; the bar lets go of it";
        }
        EXPECT_FALSE(screen->isLoading());
    }
}

TEST_F(ChatScreenFixture, StaleTokenIsRenewedBeforeTheMessageIsStoredAndAFailedRenewalKeepsTheText) {
    struct Case {
        bool tokenServerFails;
        std::size_t storedMessages;
    };
    // storedMessages is also the expected number of chat requests: 1 when renewal succeeds, 0 when
    // it fails.
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.tokenServerFails);
        backend.clearRequests();
        if (c.tokenServerFails) backend.setFault("/token", RouteFault{500, R"({"detail":"Token service down"})"});
        auto stale = UserDefaultService::shared().authenConfig();
        // A token created 4000 s ago is past the renewal age (3500 s, from the next test).
        stale.createTime = std::int64_t(Clock::shared()->now()) - 4000;
        UserDefaultService::shared().setAuthenConfig(stale);
        storeChat("c1", {});
        open("c1");
        typeAndSend("Hello");
        // Waiting for loading to end as well keeps the failed case from passing before the renewal
        // is done.
        ASSERT_TRUE(waitFor([&] { return !screen->isLoading() && backend.requests("/chat").size() == c.storedMessages; }));
        settle();
        EXPECT_EQ(backend.requests("/token").size(), 1u);
        EXPECT_EQ(storedChat("c1")->messageList.size(), c.storedMessages);
        EXPECT_EQ(backend.requests("/chat").size(), c.storedMessages);
        EXPECT_EQ(screen->errorPopup->isVisible(), c.tokenServerFails);
        if (c.tokenServerFails) {
            // A failed renewal stops before submit, so nothing is stored or sent and the text
            // stays in the bar.
            EXPECT_EQ(screen->inputChatView->inputTextView->text(), "Hello") << "nothing was submitted";
        }
        backend.clearFaults();
    }
}

TEST_F(ChatScreenFixture, TheTokenAgeIsTakenFromNowTruncatedLikeEveryOtherCheck) {
    struct Case {
        std::int64_t age;  // whole seconds between the token and the truncated now
        std::size_t tokenRequests;
    };
    // 3500 s is the oldest token kept; 3501 s triggers one renewal.
    for (const Case c : {Case{3500, 0}, Case{3501, 1}}) {
        SCOPED_TRACE(c.age);
        backend.clearRequests();
        storeChat("c1", {});
        open("c1");
        // Now is 0.6 s past a whole second: rounding it would add a second to the token's age.
        const double now = Clock::shared()->now();
        // This moves now to 0.6 s past the next whole second, e.g. 100.25 + 1.35 = 101.6; whole is
        // then 101, and the token's age is exactly c.age.
        advance(std::floor(now) + 1.6 - now);
        const auto whole = static_cast<std::int64_t>(Clock::shared()->now());
        auto auth = UserDefaultService::shared().authenConfig();
        auth.createTime = whole - c.age;
        UserDefaultService::shared().setAuthenConfig(auth);
        // tokenCheckNow must truncate to 101 here; rounding would give 102 and make a 3500 s token
        // look 3501 s old.
        EXPECT_EQ(BaseViewModel::tokenCheckNow(), whole);
        typeAndSend("Hello");
        ASSERT_TRUE(waitFor([&] { return backend.requests("/chat").size() == 1; }));
        EXPECT_EQ(backend.requests("/token").size(), c.tokenRequests);
        // The reply is let in before the next case starts.
        advance(replyDelay + 0.5);
    }
}

TEST_F(ChatScreenFixture, TappingAPictureOpensTheViewerUnlessTheKeyboardIsUp) {
    // The user's message stores base64 text as its picture; the viewer must receive exactly that
    // text.
    storeChat("c1", {message("u", "user", "Mine", "iVBORw0KGgo="), message("a", "assistant", "No picture here")});
    open("c1");
    // Focus is taken from the bar first, since the viewer is refused while the keyboard is up.
    screen->inputChatView->inputTextView->clearFocus();
    settle();
    screen->openImageViewer(ui::IndexPath{0, 1});
    // A message without a picture presents nothing.
    EXPECT_EQ(screen->presenter()->presentedViewController(), nullptr) << "a message without a picture opens nothing";
    screen->openImageViewer(ui::IndexPath{0, 0});
    auto* viewer = qobject_cast<ImageTapViewController*>(screen->presenter()->presentedViewController());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->imageData, "iVBORw0KGgo=");
    viewer->dismiss(false);
    settle();

    // The probe's flag is set directly to stand for the keyboard being up.
    probe().isCanTapImage() = false;  // the keyboard is up
    screen->openImageViewer(ui::IndexPath{0, 0});
    EXPECT_EQ(screen->presenter()->presentedViewController(), nullptr);
}

TEST_F(ChatScreenFixture, RepliedPicturesAreFetchedOnlyOverHttp) {
    const QString localFile = QDir(qEnvironmentVariable("OXU_HOME")).filePath("secret.png");
    QImage local(40, 40, QImage::Format_RGB32);
    local.fill(Qt::red);
    // A real file is written, so a file URL would load if it were fetched.
    ASSERT_TRUE(local.save(localFile));
    struct Case {
        std::string address;
        bool shown;
    };
    // A file URL must stay blank; an address the backend serves over http must show its picture.
    for (const Case& c : {Case{QUrl::fromLocalFile(localFile).toString().toStdString(), false},
                          Case{makePicture("a lighthouse"), true}}) {
        SCOPED_TRACE(c.address);
        storeChat("c1", {message("p", "assistant", "a picture", c.address)});
        open("c1");
        screen->inputChatView->inputTextView->clearFocus();
        advance(0.3);
        // Not asserted: the wait is long when the picture is expected and short when it should
        // never come, and the cell is checked after.
        waitUntil([&] {
            settle();
            auto* cell = qobject_cast<ChatCell*>(table()->cellForRow(ui::IndexPath{0, 0}));
            return cell && cell->assistantImageMessageImageView->hasImage();
        }, c.shown ? 5000 : 300);
        auto* cell = qobject_cast<ChatCell*>(table()->cellForRow(ui::IndexPath{0, 0}));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->assistantImageMessageImageView->hasImage(), c.shown);
    }
}

TEST_F(ChatScreenFixture, MutingWhileAReplyIsReadStopsTheAudio) {
    storeChat("c1", {message("a", "assistant", "A reply worth hearing")});
    ModelManagerImpl::shared().setVoiceConfig(VoiceConfigModel{"alloy", false});
    open("c1");
    screen->speakMessage(*storedChat("c1")->messageList.at(0));
    advance(0.3);
    // A player exists once the clip is playing.
    ASSERT_TRUE(waitFor([&] { return screen->audioService.audioPlayer() != nullptr; }));
    screen->headerView->toggleMute();
    settle();
    // Muting drops the player at once and saves the mute in the user's voice settings.
    EXPECT_EQ(screen->audioService.audioPlayer(), nullptr);
    EXPECT_TRUE(UserDefaultService::shared().voiceConfig().isMute);
}

// A reply of a few thousand characters is spoken by the local backend and played whole: its
// speech comes back as one clip of real length, not the tone or silence of a failed tool.
TEST_F(ChatScreenFixture, ALongReplyIsReadAloudEndToEnd) {
    // The end-to-end case runs only where espeak-ng, sox and lame are installed.
    if (!audiofixtures::haveTools()) GTEST_SKIP() << "espeak-ng, sox or lame missing";
    std::string reply;
    // The reply reaches at least 2000 characters, under the service's 4096-character part, so one
    // request carries it all.
    for (int sentence = 0; reply.size() < 2000; ++sentence)
        reply += "Sentence " + std::to_string(sentence) + " of a long answer about the tides. ";
    storeChat("c1", {message("a", "assistant", reply)});
    ModelManagerImpl::shared().setVoiceConfig(VoiceConfigModel{"onyx", false});
    open("c1");
    ChatViewController::lastSpeechAudio().reset();
    for (const ui::ContextMenuAction& action : screen->contextMenuActions(ui::IndexPath{0, 0}))
        if (action.title == QStringLiteral("Read")) action.handler();
    advance(0.35);
    // Real synthesis of a long text can be slow, hence the 60-second limit.
    ASSERT_TRUE(waitFor([&] { return ChatViewController::lastSpeechAudio().has_value(); }, 60000)) << "the reply was never spoken";
    const std::string& audio = *ChatViewController::lastSpeechAudio();
    // espeak-ng speaks about 15 characters a second; at 48 kbit/s that is well over 300 kB here.
    EXPECT_GT(audio.size(), 300'000u);
    // One request whose input is the whole reply.
    ASSERT_EQ(backend.requests("/tts").size(), 1u);
    EXPECT_EQ(Json::parse(backend.requests("/tts")[0].body)["input"].get<std::string>(), reply);
    // Playback is only checked when the machine has an audio output device.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        EXPECT_TRUE(waitFor([&] { return screen->audioService.audioPlayer() && screen->audioService.audioPlayer()->isPlaying(); }));
    }
}
