#pragma once

#include "Services/ImagePicker.h"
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
// choice, the attached photo and the text rules (no edits while dictating; a return closes the
// keyboard and inserts nothing). Without a microphone the reason is shown on the screen and the
// button stays a microphone; a recording that ends by itself puts the button back too.
//
// Embedding it in a tab:
//   - the tab owns the InputChatView (in its layout), a SpeechToTextService and a static int
//     send state of its own (1 microphone, 2 recording, 3 send), separate from other tabs';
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
    InputBarController(InputChatView* bar, ui::ViewController* screen, int& sendState, SpeechToTextService& speech,
                       QObject* parent = nullptr);
    ~InputBarController() override;

    // How long the no-microphone message stays on screen, in seconds.
    static constexpr double messageDuration = 2.5;

    InputChatView* const bar;
    int chatMode = 1;           // ChatInputMode: 1 collapsed, 2 typing
    bool isTextMode = true;     // true: a text reply; false: a generated picture
    bool isKeyboardShowing = false;
    std::optional<QImage> imageMess;
    // The message shown on the screen when dictation could not start (tests read it).
    QString lastMessage;

    // Called on a send-state tap with the bar as it is (the tab checks the text itself).
    std::function<void()> sendAction;

    QString text() const;
    int sendButtonState() const { return sendState; }

    // The send button's action, by state: 1 starts dictation, 2 stops it, anything else sends.
    void sendButtonTapped();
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
    void showSendState(int state);
    void keyboardWillShow();
    void keyboardWillHide();

    QPointer<ui::ViewController> screen;
    int& sendState;
    SpeechToTextService& speech;
    std::unique_ptr<ImagePicker> imagePicker;
    rx::DisposeBag disposeBag;
};
