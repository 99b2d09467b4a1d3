/*
 * Drives an input bar widget for the tab that owns it. The constructor wires the text view's edit
 * veto, Return key, text-change and focus events, and the bar's button callbacks, then subscribes
 * to the speech service's recording-ended stream. The send button's state lives in the tab's
 * storage and is reached through a reference: showSendState writes it and repaints the button, and
 * sendButtonTapped branches on it. Dictation saves the typed text as
 * ChatViewController::speechInputPrefix before recording, and each recognised result rewrites the
 * text from that prefix. Focus entering and leaving the text view stands in for the keyboard, and
 * chatMode together with imageMess decide how the bar is drawn.
 */
#include "InputBarController.h"

#include "SpeechToTextService.h"
#include "Views/Chat/ChatViewController.h"
#include "Views/Components/InputChatView.h"
#include "Views/Components/SendInputButton.h"
#include "Views/Popup/InputImagePopup.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/MainThread.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "Widgets/Toast.h"
#include "Widgets/ViewController.h"

#include <QEvent>

InputBarController::InputBarController(InputChatView* bar, ui::ViewController* screen, SendButtonState& sendState,
                                       SpeechToTextService& speech, QObject* parent)
    : QObject(parent), bar(bar), screen(screen), sendState(sendState), speech(speech) {
    // Every method here touches widgets, so construction on another thread is caught at once.
    assertMainThread();
    Q_ASSERT(bar);
    Q_ASSERT(screen);
    imagePicker = std::make_unique<ImagePicker>(screen, this);
    // setupBar draws the starting state (microphone, Text selected, collapsed) before bindActions
    // hooks up the buttons and the dictation stream.
    setupBar();
    bindActions();
}

InputBarController::~InputBarController() = default;

QString InputBarController::text() const { return bar->inputTextView->text(); }

void InputBarController::setupBar() {
    // The veto ignores the current text and range; only whether dictation is running decides.
    bar->inputTextView->setShouldChange([this](const QString&, ui::TextRange, const QString& replacement) {
        return shouldChangeText(replacement);
    });
    // Return calls returnKeyPressed instead of inserting a line break, so it can send.
    bar->inputTextView->setReturnAction(whileAlive(this, [this] { returnKeyPressed(); }));
    // Both a text change and the end of editing recompute the send state from the current text.
    connect(bar->inputTextView.get(), &QPlainTextEdit::textChanged, this, [this] { textDidChange(); });
    connect(bar->inputTextView.get(), &ui::TextView::editingEnded, this, [this] { textDidChange(); });
    // Routes the text view's focus events to eventFilter, which treats them as the keyboard
    // showing and hiding.
    bar->inputTextView->installEventFilter(this);

    showSendState(SendButtonState::microphone);
    // isTextMode starts true, so this selects the Text button.
    setOutputMode(isTextMode);
    bar->update(ChatInputMode::collapsed, std::nullopt);
}

void InputBarController::bindActions() {
    // Wraps a member function pointer into a bar callback; for example,
    // step(&InputBarController::openKeyboard) yields a callback that calls openKeyboard on this
    // controller.
    auto step = [this](void (InputBarController::*action)()) {
        return whileAlive(this, [this, action] { (this->*action)(); });
    };
    bar->openKeyboardAction = step(&InputBarController::openKeyboard);
    bar->closeImageAction = step(&InputBarController::removeAttachedImage);
    bar->textAction = whileAlive(this, [this] { setOutputMode(true); });
    bar->imageAction = whileAlive(this, [this] { setOutputMode(false); });
    bar->plusAction = step(&InputBarController::presentInputImagePopup);
    bar->sendAction = step(&InputBarController::sendButtonTapped);

    // Results are delivered on the main scheduler because recordingEnded repaints the button; the
    // subscription is held in disposeBag, which is destroyed with the controller.
    speech.recordingEndedPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const SpeechRecordingEnd&) { recordingEnded(); }))
        .disposedBy(disposeBag);
}

void InputBarController::showSendState(SendButtonState state) {
    // sendState refers to the tab's static, so this also changes what the tab reports through
    // currentSendButtonState.
    sendState = state;
    bar->sendButton->setState(state);
}

// ---------------------------------------------------------------------------------------------
// Send button and dictation

void InputBarController::sendButtonTapped() {
    switch (sendState) {
    case SendButtonState::recording:
        speech.stopRecording();
        // A recording that produced "hello" in the text turns the button into send; an empty text
        // brings the microphone back.
        showSendState(text().isEmpty() ? SendButtonState::microphone : SendButtonState::send);
        return;
    case SendButtonState::microphone:
        startSpeechInput();
        return;
    case SendButtonState::send:
        // With no sendAction set, the tap does nothing and the button stays on send.
        if (sendAction) sendAction();
        return;
    }
}

void InputBarController::returnKeyPressed() {
    // Return sends only in the situations where the button would: no dictation running, the send
    // state shown and some text typed.
    if (speech.isRunning() || sendState != SendButtonState::send || text().isEmpty()) return;
    // A disabled send button blocks Return as well.
    if (!bar->sendButton->isEnabled()) return;
    sendButtonTapped();
}

void InputBarController::startSpeechInput() {
    // The prefix is taken before recording starts, so results follow what was typed. For example,
    // typed "Explain" plus recognised "photosynthesis" gives "Explain photosynthesis".
    ChatViewController::speechInputPrefix = text().toStdString();
    const VoidResult started = speech.startRecording(whileAlive(
        this, [this](const std::string& recognised, const std::optional<Error>& error) { applySpeechResult(recognised, error); }));
    if (!started) {
        // No microphone (or no speech model): say so where the user looks, keep the microphone.
        oxulog::line("===> Speech: " + started.error().message);
        lastMessage = QString::fromStdString(started.error().message);
        // screen is a QPointer; once the screen has been destroyed, the message is only logged and
        // kept in lastMessage.
        if (screen) ui::Toast::show(screen, lastMessage, messageDuration);
        showSendState(SendButtonState::microphone);
        return;
    }
    showSendState(SendButtonState::recording);
}

void InputBarController::applySpeechResult(const std::string& recognised, const std::optional<Error>& error) {
    // An error leaves the text untouched; recordingEnded takes care of the button.
    if (error) return;
    if (recognised.empty()) {
        // An empty result changes no text; it only refreshes the prefix from what the view holds
        // now.
        ChatViewController::speechInputPrefix = text().toStdString();
        return;
    }
    // Each result replaces the whole text rather than adding to the previous result, so a longer
    // partial result supersedes a shorter one.
    bar->inputTextView->setText(QString::fromStdString(ChatViewController::speechInputPrefix + " " + recognised));
    // Switches to typing so that the bar opens and shows the dictated text.
    chatMode = ChatInputMode::typing;
    bar->update(chatMode, imageMess);
}

void InputBarController::recordingEnded() {
    // A final result, an error or silence ended the recording: the button leaves the stop square.
    if (sendState != SendButtonState::recording) return;
    showSendState(text().isEmpty() ? SendButtonState::microphone : SendButtonState::send);
}

// ---------------------------------------------------------------------------------------------
// Text view

bool InputBarController::shouldChangeText(const QString&) {
    // Return itself sends (returnKeyPressed); a line break that arrives here is Shift+Return's.
    return !speech.isRunning();
}

void InputBarController::textDidChange() {
    // While dictation runs, text changes come from results, and the button must stay on the stop
    // square.
    if (speech.isRunning()) return;
    showSendState(text().isEmpty() ? SendButtonState::microphone : SendButtonState::send);
}

bool InputBarController::eventFilter(QObject* watched, QEvent* event) {
    // The desktop has no on-screen keyboard: the text view's focus stands for it.
    if (watched == bar->inputTextView.get()) {
        if (event->type() == QEvent::FocusIn) keyboardWillShow();
        else if (event->type() == QEvent::FocusOut) keyboardWillHide();
    }
    // Events are passed on and never consumed.
    return QObject::eventFilter(watched, event);
}

void InputBarController::keyboardWillShow() {
    isKeyboardShowing = true;
    bar->update(chatMode, imageMess);
}

void InputBarController::keyboardWillHide() {
    isKeyboardShowing = false;
    ChatInputMode mode = chatMode;
    // An empty bar that was typing collapses when focus leaves, unless a photo is attached.
    // chatMode itself is kept, so focusing again restores typing.
    if (text().isEmpty() && chatMode == ChatInputMode::typing)
        mode = imageMess ? ChatInputMode::typing : ChatInputMode::collapsed;
    bar->update(mode, imageMess);
}

// ---------------------------------------------------------------------------------------------
// Bar actions

void InputBarController::resetInputBar() {
    // If the text view still has focus, the bar stays open for the next message.
    chatMode = isKeyboardShowing ? ChatInputMode::typing : ChatInputMode::collapsed;
    imageMess.reset();
    bar->inputTextView->setText(QString());
    showSendState(SendButtonState::microphone);
    // Passes no photo, since imageMess was just cleared.
    bar->update(chatMode, std::nullopt);
}

void InputBarController::setOutputMode(bool flag) {
    isTextMode = flag;
    bar->textButton->setSelectedState(flag);
    bar->imageButton->setSelectedState(!flag);
    // Both constraint toggles take the same flag; the button pair's layout depends only on which
    // side is selected.
    bar->textButtonToggleConstraints(flag);
    bar->imageButtonToggleConstraints(flag);
}

void InputBarController::openKeyboard() {
    chatMode = ChatInputMode::typing;
    // If this moves the focus, FocusIn reaches keyboardWillShow and the bar is redrawn a second
    // time.
    bar->inputTextView->setFocus(Qt::OtherFocusReason);
    // Already focused (or no window focus offscreen): no focus event comes, so draw it now.
    bar->update(chatMode, imageMess);
}

void InputBarController::removeAttachedImage() {
    imageMess.reset();
    chatMode = ChatInputMode::collapsed;
    bar->update(ChatInputMode::collapsed, std::nullopt);
}

void InputBarController::presentInputImagePopup() {
    // With the screen gone, no popup appears.
    if (screen) InputImagePopup::presentFrom(screen, bar->plusButton, this);
}

void InputBarController::applyPickedImage(std::optional<QImage> image) {
    // A cancelled pick (no image) leaves the bar as it was.
    if (!image) return;
    chatMode = ChatInputMode::typing;
    // A new photo replaces any photo already attached.
    imageMess = std::move(image);
    bar->update(ChatInputMode::typing, imageMess);
}

// Both picker sources return their image through didSelect.
void InputBarController::openCamera() { imagePicker->present(ImagePicker::SourceType::camera); }

void InputBarController::openPhotoLibrary() { imagePicker->present(ImagePicker::SourceType::photoLibrary); }

void InputBarController::didSelect(std::optional<QImage> image) { applyPickedImage(std::move(image)); }
