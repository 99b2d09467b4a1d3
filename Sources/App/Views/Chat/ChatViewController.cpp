// ChatViewController: set-up, first load, keyboard, input bar and dictation. Sending and the
// replies are in ChatViewControllerSending.cpp, the message list and its actions in
// ChatViewControllerMessages.cpp.

#include "ChatViewController.h"

#include "Views/Components/PhotoCache.h"

#include <QApplication>
#include <QTimer>

#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "ChatRequestFlow.h"
#include "ChatViewModel.h"
#include "SpeechToTextService.h"
#include "Views/Shared/InputBarController.h"
#include "Widgets/Toast.h"

#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Views/Cell/Chat/ChatAnimCell.h"
#include "Views/Cell/Chat/ChatCell.h"
#include "Views/Cell/Chat/ChatScreenState.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/ChatHeader.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/InputChatView.h"
#include "Views/Components/SendInputButton.h"
#include "Views/Components/ViewHelpers.h"
#include "Views/Components/WideWindow.h"
#include "Views/Popup/InputImagePopup.h"
#include "Views/Popup/RatingPopup.h"
#include "Views/Popup/RatingPrompt.h"
#include "Views/Popup/UpdateTitleChatPopup.h"
#include "Views/TabHome/TabHomeViewModel.h"
#include "Views/Chat/ChatSpeechState.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "Widgets/NavigationController.h"
#include "Network/ImageCache.h"
#include "Widgets/ActivityIndicator.h"
#include "Widgets/ImageView.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/ViewController.h"

#include <QEvent>
#include <QHideEvent>
#include <QTextCursor>

namespace {

// Pictures of replies and jobs are fetched through the image cache only: http and https, a size
// limit, and bytes decoded as an image and nothing else. Installed once, unless the app (or a
// test) already installed a loader of its own.
void ensureImageLoader() {
    if (ui::ImageView::hasImageLoader()) return;
    ui::ImageView::setImageLoader([](const QUrl& url, ui::ImageLoadCompletion completion) {
        return ImageCache::shared().load(url.toString(QUrl::FullyEncoded).toStdString(),
                                         [completion](Result<QImage> result) {
                                             if (completion) completion(result);
                                         });
    });
}

}  // namespace

ChatViewController::ChatViewController(QWidget* parent) : ChatViewController(Dependencies{}, parent) {}

ChatViewController::ChatViewController(Dependencies dependencies, QWidget* parent)
    : BaseViewController(parent),
      viewModel(dependencies.viewModel ? std::move(dependencies.viewModel) : ChatViewModel::make()),
      tabbarViewModel(BaseViewController::viewModel),
      homeViewModel(dependencies.homeViewModel ? std::move(dependencies.homeViewModel) : TabHomeViewModel::shared()),
      speechToTextService(dependencies.speechToTextService ? std::move(dependencies.speechToTextService)
                                                           : std::make_unique<SpeechToTextService>()) {
    ensureImageLoader();
    // The service client reads the conversation through the shared chat view model.
    ChatViewModel::shared();
}

ChatViewController::~ChatViewController() {
    // Left (by any road, the end of the run too) before a message the person sent was stored.
    handOnUnstoredMessage();
    // The bar's text view outlives nothing of ours, but its veto calls back into this screen.
    if (inputChatView.isBuilt()) inputChatView->inputTextView->setShouldChange({});
    // Nothing of this conversation's photos stays once it is gone.
    PhotoCache::shared().clear();
    chatMessages.reset();
#ifdef __GLIBC__
    // Once the table and its cells are gone too, what they and the pictures held goes back to
    // the system rather than staying with the process.
    QTimer::singleShot(0, qApp, [] { malloc_trim(0); });
#endif
    oxulog::line("========= Deinit");
}

// A message the person sent and this screen has not stored goes on without the screen: it is
// stored and goes out all the same, as it would have a moment later with the screen still there.
// Either the message sent from another screen's bar, before the conversation came through the chat
// list, or one whose send waits for (or just failed to get) an access token. (An edit waiting so
// is dropped: the message it would change stays as it was.)
void ChatViewController::handOnUnstoredMessage() {
    if (!firstOpenDone && !firstMessage.empty())
        ChatRequestFlow::sendWhenListed(viewModel, chatId, std::exchange(firstMessage, {}), imageMess, isTextMode);
    else if (unstoredMessage && !editMessageModel && inputChatView.isBuilt())
        ChatRequestFlow::sendWhenListed(viewModel, chatId, inputText().toStdString(), imageMess, isTextMode);
    else
        return;
    unstoredMessage.release();
}

void ChatViewController::setConversation(std::string chatId, std::string firstMessage, bool isTextMode,
                                         std::optional<QImage> image) {
    this->chatId = std::move(chatId);
    this->firstMessage = std::move(firstMessage);
    if (!this->firstMessage.empty()) unstoredMessage = UnstoredMessages::take();
    this->isTextMode = isTextMode;
    imageMess = std::move(image);
}

std::string& ChatViewController::speakingMessageId() { return ChatScreenState::speakingMessageId; }

std::optional<std::string>& ChatViewController::lastSpeechAudio() { return ChatSpeechState::lastSpeechAudio; }

void ChatViewController::runAfterDelay(double seconds, std::function<void()> work) {
    if (work) dispatchMainAfter(seconds, this, std::move(work));
}

QString ChatViewController::inputText() const { return inputChatView->inputTextView->text(); }

bool ChatViewController::holdsUnsentInput() const { return inputChatView.isBuilt() && !inputText().isEmpty(); }

void ChatViewController::setInputText(const std::string& text) {
    inputChatView->inputTextView->setText(QString::fromStdString(text));
}

// ---------------------------------------------------------------------------------------------
// Set-up

void ChatViewController::setupViews() {
    BaseViewController::setupViews();
    const double s = designScale();

    auto* table = chatTableView.get();
    table->setBackgroundColor(Qt::transparent);
    table->setShowsVerticalScrollIndicator(false);
    table->setEstimatedRowHeight(50);
    table->registerCell<ChatCell>();
    table->registerCell<ChatAnimCell>();
    table->setDataSource(this);
    table->setContentInsets(20 * s, 15 * s);
    // Dragging the list closes the keyboard.
    connect(table, &ui::TableView::willBeginDragging, this, [this] { inputChatView->inputTextView->clearFocus(); });

    setupInputBar();

    imagePicker = std::make_unique<ImagePicker>(this, this);

    loadingView = new ui::ActivityIndicator(ui::ActivityIndicatorType::spinningArc, this);
    loadingView->setColor(AppColor::primaryText);

    ratingPopup->setHidden(true);
    rating = new RatingPrompt(ratingPopup);
    rating->reviewPageNotOpened = whileAlive(this, [this](const QUrl& page) { showOpenFailure(OpenFailurePopup::link(page)); });

    setupLayout();

    // The first open waits at least this long, and then for the conversation to come through
    // the chat list, however late that is on a busy machine.
    runAfterDelay(0.1, [this] {
        firstOpenDelayPassed = true;
        runFirstOpenWhenReady();
    });
}

void ChatViewController::setupInputBar() {
    auto* bar = inputChatView.get();
    bar->inputTextView->setShouldChange(whileAlive(this, [this](const QString&, ui::TextRange, const QString& replacement) {
        return shouldChangeInputText(replacement);
    }));
    bar->inputTextView->setReturnAction(whileAlive(this, [this] { returnKeyPressed(); }));
    connect(bar->inputTextView.get(), &QPlainTextEdit::textChanged, this, [this] { inputTextDidChange(); });
    connect(bar->inputTextView.get(), &ui::TextView::editingEnded, this, [this] { inputTextDidChange(); });
    bar->inputTextView->installEventFilter(this);

    sendButtonState = SendButtonState::microphone;
    bar->sendButton->setState(sendButtonState);
    bar->textButton->setSelectedState(isTextMode);
    bar->imageButton->setSelectedState(!isTextMode);
    bar->textButtonToggleConstraints(isTextMode);
    bar->imageButtonToggleConstraints(isTextMode);
    bar->update(ChatInputMode::collapsed, std::nullopt);
}

void ChatViewController::setupLayout() {
    const double s = designScale();
    ui::addSubview(this, headerView);
    ui::addSubview(this, chatTableView);
    ui::addSubview(this, inputChatView);
    ui::addSubview(this, loadingView);
    ui::addSubview(this, ratingPopup);
    addErrorPopup();

    // header: full width, on the top margin, 50 high
    pinTopToTopMargin(headerView);
    ui::layout(headerView).height().equalTo(50 * s);
    // table: full width (a centred column on a wide window), from the header's bottom to the bar's top
    widewindow::layoutColumn(chatTableView, this);
    ui::layout(chatTableView).top().equalTo(headerView).bottom();
    ui::layout(chatTableView).bottom().equalTo(inputChatView).top();
    // input bar: full width (the same column), at the bottom (a desktop keyboard covers nothing)
    widewindow::layoutColumn(inputChatView, this);
    ui::layout(inputChatView).bottom().equalTo(this);
    // spinner: centred, 50 × 50
    ui::layout(loadingView).center().equalTo(this);
    ui::layout(loadingView).size().equalTo(QSizeF(50 * s, 50 * s));
    // rating and rename popups: over everything
    ui::layout(ratingPopup).edges().equalTo(this);
    setupUpdateTitleChatPopup();
}

void ChatViewController::setupRx() {
    BaseViewController::setupRx();
    auto step = [this](void (ChatViewController::*action)()) {
        return whileAlive(this, [this, action] { (this->*action)(); });
    };

    setupErrorPopup();
    setupNotificationPopup({}, step(&ChatViewController::handlePopupAccept));

    headerView->backAction = whileAlive(this, [this] {
        if (navigationController()) navigationController()->popViewController(true);
    });
    headerView->actionAction = whileAlive(this, [this] {
        inputChatView->inputTextView->clearFocus();
        presentActionPopup();
    });

    auto* bar = inputChatView.get();
    bar->openKeyboardAction = step(&ChatViewController::openKeyboard);
    bar->closeImageAction = step(&ChatViewController::removeAttachedImage);
    bar->textAction = whileAlive(this, [this] { setOutputMode(true); });
    bar->imageAction = whileAlive(this, [this] { setOutputMode(false); });
    bar->plusAction = step(&ChatViewController::presentInputImagePopup);
    bar->sendAction = step(&ChatViewController::sendButtonTapped);
    bar->closeEditAction = step(&ChatViewController::cancelEdit);

    viewModel->modelManager.chatListPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const ChatListSnapshot& list) { applyChatList(list); }))
        .disposedBy(disposeBag);
    speechToTextService->recordingEndedPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const SpeechRecordingEnd&) { handleRecordingEnded(); }))
        .disposedBy(disposeBag);
    viewModel->modelManager.voiceConfigPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const VoiceConfigModel& config) { stopAudioWhenMuted(config.isMute); }))
        .disposedBy(disposeBag);
}

// ---------------------------------------------------------------------------------------------
// Appearing and leaving

void ChatViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Covered and shown again (an interstitial, a pushed screen): replies may be read again.
    isDeinit = false;
}

void ChatViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    isDeinit = false;
    showInterstitialAd();
}

void ChatViewController::hideEvent(QHideEvent* event) {
    BaseViewController::hideEvent(event);
    // A minimised window is no screen change.
    if (!event->spontaneous() && isViewLoaded()) viewWillDisappear();
}

void ChatViewController::viewWillDisappear() {
    if (inputChatView.isBuilt()) inputChatView->inputTextView->clearFocus();
    speakingMessageId().clear();
    isDeinit = true;
    audioService.setAudioPlayer(nullptr);
}

// ---------------------------------------------------------------------------------------------
// First load

void ChatViewController::applyChatList(const ChatListSnapshot& list) {
    if (!list) return;
    ChatPtr found;
    for (const ChatPtr& chat : list->chatList) {
        if (chat->id == chatId) {
            found = chat;
            break;
        }
    }
    if (!found) return;
    oxulog::line("===> tutor id: " + (chatModel ? ModelManagerImpl::describe(*chatModel) : std::string("nil")));
    chatModel = found;
    chatMessages = found->messageList.load();
    headerView->titleLabel->setText(QString::fromStdString(chatModel->title));
    reloadChatTable();
    if (firstInit) runAfterDelay(0.6, [this] { focusInputOnFirstLoad(); });
    runFirstOpenWhenReady();
}

void ChatViewController::runFirstOpenWhenReady() {
    if (firstOpenDone || !firstOpenDelayPassed || !chatModel) return;
    firstOpenDone = true;
    handleFirstOpen();
}

void ChatViewController::reloadChatTable() {
    if (chatModel && !chatModel->messageList.empty()) {
        runAfterDelay(0.1, [this] {
            chatTableView->reloadData();
            runAfterDelay(0.1, [this] { ::scrollToBottom(chatTableView, true); });
        });
        return;
    }
    chatTableView->reloadData();
}

void ChatViewController::focusInputOnFirstLoad() {
    inputChatView->inputTextView->setFocus(Qt::OtherFocusReason);
    chatMode = ChatInputMode::typing;
    inputChatView->update(chatMode, std::nullopt);
    firstInit = false;
}

void ChatViewController::handleFirstOpen() {
    if (!chatModel) return;
    oxulog::line("===> chat model: " + ModelManagerImpl::describe(*chatModel));
    // A conversation migrated from an old file carries the task id "": no task, no greeting.
    if (ChatViewModel::hasTask(*chatModel) && chatModel->messageList.empty()) {
        homeViewModel->modelManager.recordTaskUsage(chatModel->tutorID, *chatModel->taskID);
        startLoading();
        checkAccessTokenAndSend(true);
        return;
    }
    if (firstMessage.empty()) return;
    typedAheadText = inputText();
    setInputText(firstMessage);
    startLoading();
    checkAccessTokenAndSend(false);
}

// ---------------------------------------------------------------------------------------------
// Keyboard: the input bar's text view gaining and losing focus.

bool ChatViewController::eventFilter(QObject* watched, QEvent* event) {
    if (inputChatView.isBuilt() && watched == inputChatView->inputTextView.get()) {
        if (event->type() == QEvent::FocusIn) handleKeyboardWillShow();
        else if (event->type() == QEvent::FocusOut) {
            handleKeyboardWillHide();
            handleKeyboardDidHide();
        }
    }
    return BaseViewController::eventFilter(watched, event);
}

void ChatViewController::handleKeyboardWillShow() {
    isKeyboardShowing = true;
    inputChatView->update(chatMode, imageMess);
    isCanTapImage = false;
    reloadChatTable();
}

void ChatViewController::handleKeyboardWillHide() {
    isKeyboardShowing = false;
    ChatInputMode mode = chatMode;
    if (inputText().isEmpty() && chatMode == ChatInputMode::typing)
        mode = imageMess ? ChatInputMode::typing : ChatInputMode::collapsed;
    inputChatView->update(mode, imageMess);
}

void ChatViewController::handleKeyboardDidHide() { isCanTapImage = true; }

// ---------------------------------------------------------------------------------------------
// Input bar actions

void ChatViewController::openKeyboard() {
    chatMode = ChatInputMode::typing;
    inputChatView->inputTextView->setFocus(Qt::OtherFocusReason);
    // Already focused: no focus event comes, so show the typing bar now.
    if (inputChatView->inputTextView->hasFocus()) inputChatView->update(chatMode, imageMess);
}

void ChatViewController::removeAttachedImage() {
    imageMess.reset();
    inputChatView->update(chatMode, std::nullopt);
}

void ChatViewController::setOutputMode(bool flag) {
    isTextMode = flag;
    inputChatView->textButton->setSelectedState(flag);
    inputChatView->imageButton->setSelectedState(!flag);
    inputChatView->textButtonToggleConstraints(flag);
    inputChatView->imageButtonToggleConstraints(flag);
}

void ChatViewController::presentInputImagePopup() {
    InputImagePopup::presentFrom(this, inputChatView->plusButton, this);
}

void ChatViewController::cancelEdit() {
    editMessageModel.reset();
    ++editSession;
    resetInputBar();
    imageMess.reset();
    chatMode = isKeyboardShowing ? ChatInputMode::typing : ChatInputMode::collapsed;
    inputChatView->inputTextView->setText(QString());
    inputChatView->update(chatMode, std::nullopt);
}

void ChatViewController::resetInputBar() {
    chatMode = isKeyboardShowing ? ChatInputMode::typing : ChatInputMode::collapsed;
    imageMess.reset();
    // The bar lets go of the message that went, not of what was typed since.
    const QString kept = typedAheadText + textTypedSinceSend();
    typedAheadText.clear();
    auto* text = inputChatView->inputTextView.get();
    text->setText(kept);
    text->moveCursor(QTextCursor::End);
    sendButtonState = kept.isEmpty() ? SendButtonState::microphone : SendButtonState::send;
    inputChatView->sendButton->setState(sendButtonState);
    inputChatView->update(chatMode, std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// Send button and dictation

void ChatViewController::sendButtonTapped() {
    switch (sendButtonState) {
    case SendButtonState::microphone:
        startSpeechInput();
        // Without a microphone nothing records: the button stays a microphone.
        sendButtonState = speechToTextService->isRunning() ? SendButtonState::recording : SendButtonState::microphone;
        break;
    case SendButtonState::recording:
        speechToTextService->stopRecording();
        sendButtonState = focusEmptyInput() ? SendButtonState::microphone : SendButtonState::send;
        break;
    case SendButtonState::send:
        if (loading || submitting) return;
        // The line a Return ended while sending waited ends the message, without a line break.
        if (std::exchange(lineEndedWhileWaiting, false) && inputText().endsWith(QLatin1Char('\n')))
            setInputText(inputText().chopped(1).toStdString());
        if (!editMessageModel) unstoredMessage = UnstoredMessages::take();
        startLoading();
        checkAccessTokenAndSend(false);
        return;
    }
    inputChatView->sendButton->setState(sendButtonState);
}

void ChatViewController::startSpeechInput() {
    speechInputPrefix = inputText().toStdString();
    const VoidResult started = speechToTextService->startRecording(
        whileAlive(this, [this](const std::string& text, const std::optional<Error>& error) { handleSpeechResult(text, error); }));
    if (!started) {
        oxulog::line("===> Speech: " + started.error().message);
        ui::Toast::show(this, QString::fromStdString(started.error().message), InputBarController::messageDuration);
    }
}

void ChatViewController::handleRecordingEnded() {
    // A final result, an error or silence ended the recording: the button leaves the stop square.
    if (sendButtonState != SendButtonState::recording) return;
    sendButtonState = inputText().isEmpty() ? SendButtonState::microphone : SendButtonState::send;
    inputChatView->sendButton->setState(sendButtonState);
}

void ChatViewController::handleSpeechResult(const std::string& text, const std::optional<Error>& error) {
    if (error) return;
    if (text.empty()) {
        speechInputPrefix = inputText().toStdString();
        return;
    }
    const std::string shown = speechInputPrefix + " " + text;
    setInputText(shown);
    if (!shown.empty()) chatMode = ChatInputMode::typing;
    inputChatView->update(chatMode, imageMess);
}

bool ChatViewController::focusEmptyInput() {
    if (!inputText().isEmpty()) return false;
    inputChatView->inputTextView->setFocus(Qt::OtherFocusReason);
    return true;
}

bool ChatViewController::shouldChangeInputText(const QString&) {
    // Return itself sends (returnKeyPressed); a line break that arrives here is Shift+Return's.
    return !speechToTextService->isRunning();
}

void ChatViewController::returnKeyPressed() {
    if (speechToTextService->isRunning() || sendButtonState != SendButtonState::send || inputText().isEmpty()) return;
    if (loading || submitting || isProcessing) {
        // Sending waits (the send button shows it): the Return ends the line typed since the last
        // send instead, once, so the lines stay apart and go together when sending is back.
        auto* text = inputChatView->inputTextView.get();
        const int at = text->textCursor().position();
        if (textTypedSinceSend().isEmpty() || at == 0 || inputText().at(at - 1) == QLatin1Char('\n')) return;
        text->insertPlainText(QStringLiteral("\n"));
        lineEndedWhileWaiting = true;
        return;
    }
    sendButtonTapped();
}

QString ChatViewController::textTypedSinceSend() const {
    const QString sent = QString::fromStdString(textInput);
    const QString now = inputText();
    if (now.startsWith(sent)) return now.mid(sent.size());
    // The message itself was changed after it went: all of it was typed by the person.
    return now;
}

void ChatViewController::inputTextDidChange() {
    if (speechToTextService->isRunning()) return;
    sendButtonState = inputText().isEmpty() ? SendButtonState::microphone : SendButtonState::send;
    inputChatView->sendButton->setState(sendButtonState);
}
