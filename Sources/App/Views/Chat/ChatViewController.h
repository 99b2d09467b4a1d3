#pragma once

#include "Bases/BaseViewController.h"
#include "Models/ChatListModel.h"
#include "Models/ChatModel.h"
#include "Models/MessageModel.h"
#include "Services/AudioService.h"
#include "Services/ImagePicker.h"
#include "Services/ImageService.h"
#include "Services/UnstoredMessages.h"
#include "Views/Components/ChatInputMode.h"
#include "Views/Components/SendButtonState.h"
#include "Views/Popup/ActionChatPopupDelegate.h"
#include "Views/Popup/InputImagePopupDelegate.h"

#include "Foundation/Result.h"
#include "Widgets/TableView.h"

#include <QImage>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class ChatHeader;
class ChatViewModel;
class InputChatView;
class RatingPopup;
class RatingPrompt;
class SpeechToTextService;
class TabHomeViewModel;
class UpdateTitleChatPopup;
namespace ui {
class ActivityIndicator;
class ViewController;
}

// The conversation screen: one conversation (chatId) as a message table under its header, with
// the input bar at the bottom. The opener sets chatId (and, for a conversation started in another
// screen's input bar, firstMessage, isTextMode and imageMess) before the screen loads. The first
// open (that message sent, or a task conversation's greeting) runs once, no sooner than 0.1 s
// after the screen is built and not before the conversation has come through the data manager's
// chat list, however late that is.
//
// The send cycle: loading state, access-token check (a new token when needed), the user's
// message stored through the view model, then the chat or picture request with the pending row
// showing until the reply; one token renewal and resend after "Could not validate credentials".
// Replies are stored after the model version's delay, scrolled to and read aloud unless muted.
// Main thread only.
class ChatViewController : public BaseViewController,
                           public ui::TableViewDataSource,
                           public InputImagePopupDelegate,
                           public ImagePickerDelegate,
                           public ActionChatPopupDelegate {
    Q_OBJECT
public:
    // What the screen works with; empty members take the shared instances (the view model a new
    // instance over the shared managers, the recogniser the offline one).
    struct Dependencies {
        std::shared_ptr<ChatViewModel> viewModel;
        std::shared_ptr<TabHomeViewModel> homeViewModel;
        std::unique_ptr<SpeechToTextService> speechToTextService;
    };

    explicit ChatViewController(QWidget* parent = nullptr);
    explicit ChatViewController(Dependencies dependencies, QWidget* parent = nullptr);
    ~ChatViewController() override;

    ui::Lazy<ChatHeader> headerView{this};
    ui::Lazy<ui::TableView> chatTableView{this};
    ui::Lazy<InputChatView> inputChatView{this};
    ui::ActivityIndicator* loadingView = nullptr;
    ui::Lazy<RatingPopup> ratingPopup{this};

    // The screen's own chat logic; tabbarViewModel is the base screen's generic one.
    std::shared_ptr<ChatViewModel> viewModel;
    TabbarViewModel& tabbarViewModel;
    std::shared_ptr<TabHomeViewModel> homeViewModel;
    std::unique_ptr<SpeechToTextService> speechToTextService;
    AudioService audioService;
    ImageService imageService;

    // The conversation to show, set before the screen is pushed: a first message to send on
    // opening (empty: none), the output mode and a photo that goes with that message.
    void setConversation(std::string chatId, std::string firstMessage = {}, bool isTextMode = true,
                         std::optional<QImage> image = std::nullopt);
    const std::string& conversationId() const { return chatId; }

    // Process-wide: the send button's state, the text dictation is appended to, the message being
    // read aloud (its cell shows the speaking indicator) and the one cached speech clip.
    static SendButtonState currentSendButtonState() { return sendButtonState; }
    static inline std::string speechInputPrefix;
    static std::string& speakingMessageId();
    static std::optional<std::string>& lastSpeechAudio();

    // Opening and the list.
    void applyChatList(const ChatListSnapshot& list);
    void handleFirstOpen();
    void focusInputOnFirstLoad();
    void reloadChatTable();

    // Keyboard (a focused input bar stands for the on-screen keyboard).
    void handleKeyboardWillShow();
    void handleKeyboardWillHide();
    void handleKeyboardDidHide();

    // Input bar actions.
    void openKeyboard();
    void removeAttachedImage();
    void setOutputMode(bool flag);
    void presentInputImagePopup();
    void cancelEdit();
    void resetInputBar();

    // Send button and dictation.
    void sendButtonTapped();
    // Return in the bar: the send button's "send" when it offers it, and nothing while dictation
    // runs. While a message or its reply is on its way sending waits, and Return starts a new line
    // after what was typed since, so that the next line never runs into it.
    void returnKeyPressed();
    void startSpeechInput();
    void handleSpeechResult(const std::string& text, const std::optional<Error>& error);
    void handleRecordingEnded();
    bool focusEmptyInput();

    // Sending.
    void startLoading();
    void stopLoading();
    // A reply pending (the pending row shows): the send button looks disabled and takes no taps
    // until it comes, as while loading.
    void setProcessing(bool processing);
    bool isLoading() const { return loading; }
    void checkAccessTokenAndSend(bool isGreeting);
    void fetchAccessToken(std::int64_t now);
    void handleAccessTokenResult(bool success);
    void handOnUnstoredMessage();
    void startTaskGreeting();
    void requestGreeting();
    void sendUserMessage();
    void submitMessage();
    void sendChat();
    void requestImageGeneration();

    // Replies.
    void handleGreetingReply(const Result<MessageModel>& result);
    void handleChatReply(const Result<MessageModel>& result);
    void handleImageReply(const Result<std::string>& result);
    void scrollToBottom();
    void scrollToBottomAfterDelay();
    void checkRatingPopup();

    // Reading aloud.
    void speakMessage(const MessageModel& message);
    void playSpeech(const MessageModel& message);
    void playAudio(const std::string& data);
    void stopAudioWhenMuted(bool isMute);

    // Message actions.
    std::vector<ui::ContextMenuAction> contextMenuActions(const ui::IndexPath& indexPath);
    void beginEditMessage(const MessageModel& message);
    void openImageViewer(const ui::IndexPath& indexPath);
    void presentImagePicker(ImagePicker::SourceType source);
    void didSelectImage(std::optional<QImage> image);

    // Header menu, rename, delete and the rating popup.
    void presentActionPopup();
    void handlePopupAccept();
    void renameChat();
    void deleteChat();
    void showRenamePopup();
    RatingPrompt* ratingPrompt() const { return rating; }

    void runAfterDelay(double seconds, std::function<void()> work);
    // The screen that presents this screen's popovers and the image viewer.
    ui::ViewController* presenter() { return this; }

    // ui::TableViewDataSource
    int numberOfSections(ui::TableView&) override;
    int numberOfRows(ui::TableView&, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView&, const ui::IndexPath& indexPath) override;
    std::vector<ui::ContextMenuAction> contextMenuActions(ui::TableView&, const ui::IndexPath& indexPath) override;

    // InputImagePopupDelegate, ImagePickerDelegate, ActionChatPopupDelegate
    void openCamera() override;
    void openPhotoLibrary() override;
    void didSelect(std::optional<QImage> image) override;
    void didTapRename() override;
    void didTapDelete() override;

    // The input bar's text-view veto and change handling.
    bool shouldChangeInputText(const QString& replacement);
    void inputTextDidChange();

protected:
    void setupViews() override;
    void setupRx() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // The screen is covered or leaves: what the phone toolkit calls viewWillDisappear.
    void viewWillDisappear();
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The bar holds text not sent yet (typed, dictated, or a message being edited).
    bool holdsUnsentInput() const override;

private:
    // Tests read and set the screen's state through it.
    friend class ChatScreenProbe;

    static inline SendButtonState sendButtonState = SendButtonState::microphone;

    bool firstInit = true;
    // The first open (task greeting or first message) runs once, when both hold.
    bool firstOpenDelayPassed = false;
    bool firstOpenDone = false;
    bool isTextMode = true;
    bool isCanTapImage = true;
    bool isProcessing = false;
    bool lineEndedWhileWaiting = false;  // a Return typed a line break while sending waited
    bool isKeyboardShowing = false;
    bool isDeinit = false;
    ChatInputMode chatMode = ChatInputMode::collapsed;
    double timeGen = 0;
    std::string chatId;
    std::string firstMessage;
    std::string oldSpeechValue;
    std::string textInput;
    // Typed into the bar after the send that opened this screen, before the first message was
    // put there to go; it comes back when the bar resets.
    QString typedAheadText;
    std::optional<QImage> imageMess;
    ChatPtr chatModel;
    // chatModel's messages, read when the conversation is shown and held while it is.
    MessageListPtr chatMessages;
    std::optional<MessageModel> editMessageModel;
    // Counts every edit begun or closed, so that work started for one edit can tell it is over.
    std::uint64_t editSession = 0;
    std::unique_ptr<ImagePicker> imagePicker;

    void setupLayout();
    void setupInputBar();
    // Runs handleFirstOpen once the opening delay has passed and the conversation has arrived.
    void runFirstOpenWhenReady();
    void handleReplyError(const Error& error);
    void logReplySuccess();
    void showFailure(const Error& error);
    void presentErrorPopup();
    void sendAfterStoring();
    bool isMuted() const;
    void applyEditedMessage(const MessageModel& original, const std::optional<std::string>& image);
    void sendStoredConversation();
    QString inputText() const;
    void setInputText(const std::string& text);
    // What the bar holds beyond the message that went (textInput): keys typed meanwhile.
    QString textTypedSinceSend() const;

    RatingPrompt* rating = nullptr;
    bool loading = false;
    // A submitted message whose photo is being scaled: a second send waits for it.
    bool submitting = false;
    // Held from a new message's send (or the opener's firstMessage) until the loading state ends:
    // the message is then stored or back in the bar. A screen that goes meanwhile hands the
    // message on (handOnUnstoredMessage).
    UnstoredMessages::Ticket unstoredMessage;
};
