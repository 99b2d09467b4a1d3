#include "InputBarController.h"

#include "SpeechToTextService.h"
#include "Views/Chat/ChatViewController.h"
#include "Views/Components/InputChatView.h"
#include "Views/Components/SendInputButton.h"
#include "Views/Popup/InputImagePopup.h"

#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "Widgets/Toast.h"
#include "Widgets/ViewController.h"

#include <QEvent>

InputBarController::InputBarController(InputChatView* bar, ui::ViewController* screen, int& sendState,
                                       SpeechToTextService& speech, QObject* parent)
    : QObject(parent), bar(bar), screen(screen), sendState(sendState), speech(speech) {
    Q_ASSERT(bar);
    Q_ASSERT(screen);
    imagePicker = std::make_unique<ImagePicker>(screen, this);
    setupBar();
    bindActions();
}

InputBarController::~InputBarController() = default;

QString InputBarController::text() const { return bar->inputTextView->text(); }

void InputBarController::setupBar() {
    bar->inputTextView->setShouldChange([this](const QString&, ui::TextRange, const QString& replacement) {
        return shouldChangeText(replacement);
    });
    connect(bar->inputTextView.get(), &QPlainTextEdit::textChanged, this, [this] { textDidChange(); });
    connect(bar->inputTextView.get(), &ui::TextView::editingEnded, this, [this] { textDidChange(); });
    bar->inputTextView->installEventFilter(this);

    showSendState(1);
    setOutputMode(isTextMode);
    bar->update(1, std::nullopt);
}

void InputBarController::bindActions() {
    QPointer<InputBarController> self(this);
    auto weakly = [self](void (InputBarController::*step)()) {
        return [self, step] {
            if (self) (self.data()->*step)();
        };
    };
    bar->openKeyboardAction = weakly(&InputBarController::openKeyboard);
    bar->closeImageAction = weakly(&InputBarController::removeAttachedImage);
    bar->textAction = [self] {
        if (self) self->setOutputMode(true);
    };
    bar->imageAction = [self] {
        if (self) self->setOutputMode(false);
    };
    bar->plusAction = weakly(&InputBarController::presentInputImagePopup);
    bar->sendAction = weakly(&InputBarController::sendButtonTapped);

    speech.recordingEndedPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe([self](const SpeechRecordingEnd&) {
            if (self) self->recordingEnded();
        })
        .disposedBy(disposeBag);
}

void InputBarController::showSendState(int state) {
    sendState = state;
    bar->sendButton->setState(state);
}

// ---------------------------------------------------------------------------------------------
// Send button and dictation

void InputBarController::sendButtonTapped() {
    switch (sendState) {
    case 2:
        speech.stopRecording();
        showSendState(text().isEmpty() ? 1 : 3);
        return;
    case 1:
        startSpeechInput();
        return;
    default:
        if (sendAction) sendAction();
        return;
    }
}

void InputBarController::startSpeechInput() {
    ChatViewController::speechInputPrefix = text().toStdString();
    QPointer<InputBarController> self(this);
    const VoidResult started = speech.startRecording([self](const std::string& recognised, const std::optional<Error>& error) {
        if (self) self->applySpeechResult(recognised, error);
    });
    if (!started) {
        // No microphone (or no speech model): say so where the user looks, keep the microphone.
        oxulog::line("===> Speech: " + started.error().message);
        lastMessage = QString::fromStdString(started.error().message);
        if (screen) ui::Toast::show(screen, lastMessage, messageDuration);
        showSendState(1);
        return;
    }
    showSendState(2);
}

void InputBarController::applySpeechResult(const std::string& recognised, const std::optional<Error>& error) {
    if (error) return;
    if (recognised.empty()) {
        ChatViewController::speechInputPrefix = text().toStdString();
        return;
    }
    bar->inputTextView->setText(QString::fromStdString(ChatViewController::speechInputPrefix + " " + recognised));
    chatMode = 2;
    bar->update(chatMode, imageMess);
}

void InputBarController::recordingEnded() {
    // A final result, an error or silence ended the recording: the button leaves the stop square.
    if (sendState != 2) return;
    showSendState(text().isEmpty() ? 1 : 3);
}

// ---------------------------------------------------------------------------------------------
// Text view

bool InputBarController::shouldChangeText(const QString& replacement) {
    if (speech.isRunning()) return false;
    if (replacement == QStringLiteral("\n")) {
        bar->inputTextView->clearFocus();
        return false;
    }
    return true;
}

void InputBarController::textDidChange() {
    if (speech.isRunning()) return;
    showSendState(text().isEmpty() ? 1 : 3);
}

bool InputBarController::eventFilter(QObject* watched, QEvent* event) {
    // The desktop has no on-screen keyboard: the text view's focus stands for it.
    if (watched == bar->inputTextView.get()) {
        if (event->type() == QEvent::FocusIn) keyboardWillShow();
        else if (event->type() == QEvent::FocusOut) keyboardWillHide();
    }
    return QObject::eventFilter(watched, event);
}

void InputBarController::keyboardWillShow() {
    isKeyboardShowing = true;
    bar->update(chatMode, imageMess);
}

void InputBarController::keyboardWillHide() {
    isKeyboardShowing = false;
    int mode = chatMode;
    if (text().isEmpty() && chatMode == 2) mode = imageMess ? 2 : 1;
    bar->update(mode, imageMess);
}

// ---------------------------------------------------------------------------------------------
// Bar actions

void InputBarController::resetInputBar() {
    chatMode = isKeyboardShowing ? 2 : 1;
    imageMess.reset();
    bar->inputTextView->setText(QString());
    showSendState(1);
    bar->update(chatMode, std::nullopt);
}

void InputBarController::setOutputMode(bool flag) {
    isTextMode = flag;
    bar->textButton->setSelectedState(flag);
    bar->imageButton->setSelectedState(!flag);
    bar->textButtonToggleConstraints(flag);
    bar->imageButtonToggleConstraints(flag);
}

void InputBarController::openKeyboard() {
    chatMode = 2;
    bar->inputTextView->setFocus(Qt::OtherFocusReason);
    // Already focused (or no window focus offscreen): no focus event comes, so draw it now.
    bar->update(chatMode, imageMess);
}

void InputBarController::removeAttachedImage() {
    imageMess.reset();
    chatMode = 1;
    bar->update(1, std::nullopt);
}

void InputBarController::presentInputImagePopup() {
    if (screen) InputImagePopup::presentFrom(screen, bar->plusButton, this);
}

void InputBarController::applyPickedImage(std::optional<QImage> image) {
    if (!image) return;
    chatMode = 2;
    imageMess = std::move(image);
    bar->update(2, imageMess);
}

void InputBarController::openCamera() { imagePicker->present(ImagePicker::SourceType::camera); }

void InputBarController::openPhotoLibrary() { imagePicker->present(ImagePicker::SourceType::photoLibrary); }

void InputBarController::didSelect(std::optional<QImage> image) { applyPickedImage(std::move(image)); }
