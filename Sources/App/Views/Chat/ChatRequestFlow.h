#pragma once

#include "Models/ChatModel.h"
#include "Models/MessageModel.h"

#include "Foundation/Result.h"
#include "Reactive/Rx.h"
#include "Services/UnstoredMessages.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class BaseViewModel;
class ChatViewModel;
class QObject;

// The send cycle of one conversation screen without its views: the access-token check, storing
// the user's message, the chat, picture or greeting request, and the one token renewal and resend
// after "Could not validate credentials" (made by the request steps themselves). The screen owns
// one, sets its hooks (each may be empty) and its isTextMode, and shows what the hooks tell it.
// Callbacks hold the flow weakly. Main thread only.
class ChatRequestFlow : public std::enable_shared_from_this<ChatRequestFlow> {
public:
    struct Hooks {
        std::function<void()> stopLoading;              // the spinner of the loading state ends
        std::function<void(bool)> setProcessing;        // the pending-reply row shows or goes
        std::function<void()> showErrorPopup;           // lastAPIError holds what to show
        std::function<void()> scrollToBottomAfterDelay; // after the user's message was stored
        std::function<void(const MessageModel&, bool isGreeting)> didStoreAnswer;
        std::function<void(const std::string& pictureURL)> didMakePicture;
    };

    static std::shared_ptr<ChatRequestFlow> make(std::shared_ptr<ChatViewModel> viewModel, std::string chatId, Hooks hooks);

    std::shared_ptr<ChatViewModel> viewModel;
    std::string chatId;
    Hooks hooks;
    bool isTextMode = true;  // the next request asks for text (true) or a picture (false)
    double timeGen = 0;      // when the current request started, for request-time analytics

    // A task conversation without messages gets the task's greeting when it is first opened.
    bool needsGreeting() const;
    // First opening of such a conversation: records the task's use and asks for the greeting.
    void openTaskConversation();
    // The send tap: loading state, token check, then the message is stored and the request sent.
    // Empty text sends nothing; a message that cannot be stored sends nothing and shows the error.
    void send(std::string text, std::optional<QImage> photo = std::nullopt);

    void checkAccessTokenAndSend(bool isGreeting);
    void requestImageGeneration();

    // A message the person sent whose conversation screen went before storing it (its first
    // message, before the conversation came through the chat list, or one waiting for an access
    // token). It is stored in the conversation at once when that is listed (else as soon as it
    // is), and then sent as the screen would have sent it (token check, then the chat or picture
    // request); the reply is stored in the conversation. A token check that fails leaves the
    // message stored, where the person finds it. A conversation not listed within listingPatience
    // seconds is gone, and the message with it (said on the console). The flow holds itself until
    // its token check has ended or the message could not be stored; from then on the view model
    // stores the reply without it.
    static void sendWhenListed(std::shared_ptr<ChatViewModel> viewModel, std::string chatId, std::string text,
                               std::optional<QImage> photo, bool isTextMode);
    static constexpr double listingPatience = 30.0;
    // The flows of sendWhenListed still under way.
    static std::size_t waitingFlowCount();

    void handleChatReply(const Result<MessageModel>& result);

    // The request steps the flow shares with screens that run their own cycle. The view model is
    // held until the reply is stored, so a reply is kept in its conversation when the screen has
    // gone; done is dropped when context (the asking screen; null: none) has gone.
    // Asks for an access token for clientId; done gets whether it was stored.
    static void fetchAccessToken(const std::shared_ptr<BaseViewModel>& viewModel, const std::string& clientId,
                                 std::int64_t now, QObject* context, std::function<void(bool success)> done);
    // The reply steps below renew a refused token once and send again by themselves, held like
    // the rest, so a question is answered after its screen has gone too. done gets the last
    // attempt's outcome, which is never a refusal to renew again, or the renewal's own error
    // (in tokenErrorDomain: already logged as the token step's).
    // Sends the stored conversation; done gets the stored answer or the error.
    static void requestChat(const std::shared_ptr<ChatViewModel>& viewModel, const std::string& chatId,
                            QObject* context, std::function<void(Result<MessageModel>)> done);
    // Sends the task greeting of the conversation; done gets the stored answer or the error.
    static void requestGreeting(const std::shared_ptr<ChatViewModel>& viewModel, const std::string& chatId,
                                QObject* context, std::function<void(Result<MessageModel>)> done);
    // Asks for a picture prompt and then the picture; done gets its address or the error.
    static void requestImage(const std::shared_ptr<ChatViewModel>& viewModel, const std::string& chatId,
                             QObject* context, std::function<void(Result<std::string>)> done);
    // A new access token whatever the age of the stored one; done gets nothing once it is
    // stored, or the error (in tokenErrorDomain). Holds the view model until then.
    static void renewAccessToken(const std::shared_ptr<BaseViewModel>& viewModel,
                                 std::function<void(std::optional<Error> failure)> done);
    static inline const std::string tokenErrorDomain = "AccessToken";
    // Whether an error is the refused token that gets one renewal and resend: the backend's
    // "Could not validate credentials", or a 401 in the common error shape.
    static bool isRenewable(const Error& error, bool isAccessToken);

    // What follows a token step, for this flow and for screens that run their own cycle.
    struct TokenSteps {
        std::function<void()> stopLoading;
        std::function<void()> showError;          // lastAPIError holds what to show
        std::function<void()> startTaskGreeting;  // the first greeting of a task conversation
        std::function<void()> sendUserMessage;    // store the user's message, then send it
    };
    // A failed token step ends the request and shows its error. Otherwise a task conversation
    // without messages gets its greeting, and any other stores and sends the user's message;
    // nothing follows when the conversation is gone.
    static void continueAfterAccessToken(bool success, double timeGen, const ChatPtr& chat, const TokenSteps& steps);
    // What a reply step finally brought back as an error: kept for the popup and logged (a
    // token step's error was logged already), showError runs and the request time is logged.
    static void reportRequestError(const Error& error, double timeGen, const std::function<void()>& showError);
    void handleGreetingReply(const Result<MessageModel>& result);
    void handleImageReply(const Result<std::string>& result);

private:
    ChatRequestFlow() = default;
    void fetchAccessToken(std::int64_t now);
    void handleAccessTokenResult(bool success);
    void startTaskGreeting();
    void requestGreeting();
    void sendUserMessage();
    void storeThenSend(std::string text, std::optional<QImage> photo);
    void sendStoredMessage();
    void sendChat();
    void handleError(const Error& error);
    void logSuccess();
    void stopLoading() const;
    void setProcessing(bool processing) const;

    std::string pendingText;
    std::optional<QImage> pendingPhoto;
    bool messageStored = false;  // the message went into the conversation before the token check
    UnstoredMessages::Ticket unstoredMessage;
    rx::Disposable listing;
    rx::Disposable givingUp;
};
