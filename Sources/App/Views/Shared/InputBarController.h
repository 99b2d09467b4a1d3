#pragma once

#include "Services/ImagePicker.h"
#include "Views/Components/ChatInputMode.h"
#include "Views/Components/SendButtonState.h"
#include "Views/Popup/InputImagePopupDelegate.h"

#include "Reactive/Rx.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class InputChatView;
class SpeechToTextService;
namespace ui {
class ViewController;
}

// Drives the input bar of a tab that starts conversations from it (the home and the history
// tab): the send button's states (microphone → recording → send or microphone), dictation
// appended to what was typed, the bar's mode (collapsed or typing), the text or picture output
// choice, the attached photo and the text rules (no edits while dictating; Return sends as the
// send button's "send" does and Shift+Return types a line break). Without a microphone the reason is shown on the screen and the
// button stays a microphone; a recording that ends by itself puts the button back too.
//
// Embedding it in a tab:
//   - the tab owns the InputChatView (in its layout), a SpeechToTextService and a static
//     SendButtonState of its own, separate from other tabs';
//   - in setupViews: `inputBar = new InputBarController(inputChatView, this, sendButtonState,
//     *speechToTextService, this);` (it sets the bar up: microphone, Text selected, collapsed);
//   - `inputBar->sendAction` runs on a tap while the button offers to send; the tab reads text(),
//     isTextMode and imageMess, starts the conversation (ConversationStarter) and, only when
//     that worked, pushes the conversation screen and calls resetInputBar().
// Main thread only.
class InputBarController : public QObject, public InputImagePopupDelegate, public ImagePickerDelegate {
    Q_OBJECT
public:
    // screen presents the photo popover, the picker and the no-microphone message; sendState
    // and speech must outlive the controller (a tab's static and its own service).
    InputBarController(InputChatView* bar, ui::ViewController* screen, SendButtonState& sendState, SpeechToTextService& speech,
                       QObject* parent = nullptr);
    ~InputBarController() override;

    // How long the no-microphone message stays on screen, in seconds.
    static constexpr double messageDuration = 2.5;

    InputChatView* const bar;
    ChatInputMode chatMode = ChatInputMode::collapsed;  // collapsed or typing
    bool isTextMode = true;     // true: a text reply; false: a generated picture
    bool isKeyboardShowing = false;
    std::optional<QImage> imageMess;
    // The message shown on the screen when dictation could not start (tests read it).
    QString lastMessage;

    // Called on a send-state tap with the bar as it is (the tab checks the text itself).
    std::function<void()> sendAction;

    QString text() const;
    SendButtonState sendButtonState() const { return sendState; }

    // The send button's action, by state: microphone starts dictation, recording stops it, send sends.
    void sendButtonTapped();
    // Return in the text: the send button's "send" when it offers it (text typed, no dictation
    // running), else nothing.
    void returnKeyPressed();
    // After a send: empty text, no photo, microphone, collapsed (typing while the keyboard shows).
    void resetInputBar();
    void setOutputMode(bool flag);
    void openKeyboard();
    void removeAttachedImage();
    void presentInputImagePopup();
    void applyPickedImage(std::optional<QImage> image);

    // The text view's veto and its edits.
    bool shouldChangeText(const QString& replacement);
    void textDidChange();

    // InputImagePopupDelegate, ImagePickerDelegate
    void openCamera() override;
    void openPhotoLibrary() override;
    void didSelect(std::optional<QImage> image) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupBar();
    void bindActions();
    void startSpeechInput();
    void applySpeechResult(const std::string& recognised, const std::optional<Error>& error);
    void recordingEnded();
    void showSendState(SendButtonState state);
    void keyboardWillShow();
    void keyboardWillHide();

    QPointer<ui::ViewController> screen;
    SendButtonState& sendState;
    SpeechToTextService& speech;
    std::unique_ptr<ImagePicker> imagePicker;
    rx::DisposeBag disposeBag;
};
