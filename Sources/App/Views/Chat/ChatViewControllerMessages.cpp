// ChatViewController: the message table, the long-press menu and its actions, reading aloud,
// image picking, the header menu with rename and delete.

#include "ChatViewController.h"

#include "ChatViewModel.h"

#include "Services/APIClient.h"
#include "Services/ModelManagerImpl.h"
#include "Services/SpeechRequest.h"
#include "Services/UserDefaultService.h"
#include "Views/Cell/Chat/ChatAnimCell.h"
#include "Views/Cell/Chat/ChatCell.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/Base64Image.h"
#include "Views/Components/ChatHeader.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/InputChatView.h"
#include "Views/Components/SendInputButton.h"
#include "Views/Components/ViewHelpers.h"
#include "Views/ImageTap/ImageTapViewController.h"
#include "Views/Popup/ActionChatPopup.h"
#include "Views/Popup/UpdateTitleChatPopup.h"
#include "Views/TabHome/TabHomeViewModel.h"

#include "Dispatch/CallerGuard.h"
#include "Foundation/Log.h"
#include "Widgets/NavigationController.h"
#include "Widgets/ActivityIndicator.h"
#include "Widgets/ImageView.h"
#include "Widgets/Presentation.h"
#include "Widgets/Spring.h"
#include "Widgets/Toast.h"
#include "Widgets/ViewController.h"

namespace {
// Long enough to read a sentence from the speech service.
constexpr double speechFailureToastSeconds = 4;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Table

int ChatViewController::numberOfSections(ui::TableView&) { return isProcessing ? 2 : 1; }

// Section 1 is the single processing row, which only exists while isProcessing is set. Section 0
// has one row per message, and none when chatMessages is null.
int ChatViewController::numberOfRows(ui::TableView&, int section) {
    if (section == 1) return 1;
    return chatMessages ? int(chatMessages->size()) : 0;
}

// If dequeuing fails, a plain empty cell is returned so the table still receives a cell. The
// animated cell is switched to text or picture output and starts its spinner each time it is
// handed out.
ui::TableViewCell* ChatViewController::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.section == 1) {
        auto* cell = table.dequeueCell<ChatAnimCell>();
        if (!cell) return new ui::TableViewCell();
        cell->applyOutputMode(isTextMode);
        cell->loadingView->startAnimating();
        return cell;
    }
    // With a 400-wide viewport, photos are capped at 306 pixels. std::max keeps the width at least
    // 1 when the viewport is narrower than 94.
    auto* cell = table.dequeueCell<ChatCell>();
    if (!cell) return new ui::TableViewCell();
    // A photo is decoded no wider than it can be drawn: the row less its margins.
    cell->maxPhotoWidth = std::max(1, table.viewport()->width() - 94);
    // A row past the end of the list leaves the reused cell as it was, without configuring it.
    if (chatMessages && indexPath.row < int(chatMessages->size())) cell->configure(*(*chatMessages)[std::size_t(indexPath.row)]);
    return cell;
}

// Selecting a row does nothing but try to open the image viewer for it.
void ChatViewController::didSelectRow(ui::TableView&, const ui::IndexPath& indexPath) { openImageViewer(indexPath); }

// Nothing opens when tapping is disabled, the row is the processing row, the list is missing or
// out of range, or the message has no image source. The source may be base64 text or a picture
// address, whichever imageSource returned.
void ChatViewController::openImageViewer(const ui::IndexPath& indexPath) {
    if (!isCanTapImage || indexPath.section != 0 || !chatMessages) return;
    if (indexPath.row < 0 || indexPath.row >= int(chatMessages->size())) return;
    const auto source = ChatViewModel::imageSource(*(*chatMessages)[std::size_t(indexPath.row)]);
    if (!source) return;
    auto* viewer = new ImageTapViewController();
    viewer->imageData = QString::fromStdString(*source);
    viewer->modalPresentationStyle = ui::PresentationStyle::overFullScreen;
    present(viewer, true);
}

// ---------------------------------------------------------------------------------------------
// Long-press menu

std::vector<ui::ContextMenuAction> ChatViewController::contextMenuActions(ui::TableView&, const ui::IndexPath& indexPath) {
    // The table's callback forwards to the overload that needs only the index path.
    return contextMenuActions(indexPath);
}

// Copy and Share are always offered. Then exactly one more action follows: Edit for a user
// message, Save Image for any other message whose content opens as a URL, and Read otherwise. An
// invalid row or the processing row gets an empty menu.
std::vector<ui::ContextMenuAction> ChatViewController::contextMenuActions(const ui::IndexPath& indexPath) {
    if (!chatMessages || indexPath.section != 0) return {};
    if (indexPath.row < 0 || indexPath.row >= int(chatMessages->size())) return {};
    // The message is copied by value, so the Edit and Read actions keep their message even if the
    // list changes before they run.
    const MessageModel message = *(*chatMessages)[std::size_t(indexPath.row)];
    const bool isUser = message.role == "user";
    const QString content = QString::fromStdString(message.content);
    const bool isImageLink = canOpenURLString(content);
    // For an assistant's picture link, Copy and Share get a fixed phrase instead of the address. A
    // user message is shared as written, even if it is a URL.
    const QString shareText = (!isUser && isImageLink) ? QStringLiteral("Here is your image") : content;

    std::vector<ui::ContextMenuAction> actions;
    actions.push_back({QStringLiteral("Copy"), QStringLiteral("doc.on.doc"), false,
                       whileAlive(this, [this, shareText] { copyText(shareText); })});
    actions.push_back({QStringLiteral("Share"), QStringLiteral("square.and.arrow.up"), false,
                       whileAlive(this, [this, shareText] { this->shareText(shareText); })});
    if (isUser) {
        actions.push_back({QStringLiteral("Edit"), QStringLiteral("square.and.pencil"), false, whileAlive(this, [this, message] {
                               // Editing starts half a second after the action is chosen, not at
                               // once.
                               runAfterDelay(0.5, [this, message] { beginEditMessage(message); });
                           })});
    } else if (isImageLink) {
        actions.push_back({QStringLiteral("Save Image"), QStringLiteral("square.and.arrow.down"), false, whileAlive(this, [this, content] {
                               // The picture is fetched through the image loader (http or https, size
                               // limit, decoded as an image) and saved under a name the app makes.
                               auto* imageView = new ui::ImageView(this);
                               // The image view is never shown; it only carries the download for
                               // saving.
                               imageView->hide();
                               saveImageToPhotos(content, imageView);
                           })});
    } else {
        actions.push_back({QStringLiteral("Read"), QStringLiteral("speaker.wave.2"), false,
                           whileAlive(this, [this, message] { speakMessage(message); })});
    }
    return actions;
}

// Puts a user message back into the input bar for editing. A stored base64 photo is decoded back
// into imageMess; if there is no photo, imageMess is cleared.
void ChatViewController::beginEditMessage(const MessageModel& message) {
    const std::optional<std::string> stored = message.image.text();
    const std::optional<QImage> image = stored ? imageFromBase64(QString::fromStdString(*stored)) : std::nullopt;
    imageMess = image;
    inputChatView->update(chatMode, imageMess);
    editMessageModel = message;
    // Raising editSession makes any photo still being scaled for an earlier edit discard its
    // result when it returns, because the send path compares the session it started with.
    ++editSession;
    setInputText(message.content);
    sendButtonState = SendButtonState::send;
    inputChatView->sendButton->setState(sendButtonState);
    inputChatView->inputTextView->setFocus(Qt::OtherFocusReason);
    setInputText(message.content);
    // The bar is updated again after chatMode becomes editing, so that it shows the editing state.
    chatMode = ChatInputMode::editing;
    inputChatView->update(chatMode, imageMess);
}

// ---------------------------------------------------------------------------------------------
// Reading aloud

void ChatViewController::speakMessage(const MessageModel& message) {
    // The message is marked as the one being spoken, and the table is reloaded so its cell can
    // show it. Cached audio is kept only while the same text is read again: reading message A
    // twice reuses A's audio, but reading B clears the cache.
    speakingMessageId() = message.id;
    chatTableView->reloadData();
    if (message.content != oldSpeechValue) {
        oldSpeechValue = message.content;
        lastSpeechAudio().reset();
    }
    // Any audio already playing is stopped before the next play, which runs 0.3 seconds later.
    audioService.setAudioPlayer(nullptr);
    runAfterDelay(0.3, [this, message] { playSpeech(message); });
}

void ChatViewController::playSpeech(const MessageModel& message) {
    // Nothing plays once the screen is being torn down, for an empty message, or while muted.
    if (isDeinit || message.content.empty() || isMuted()) return;
    // With no cached audio, the text goes to the speech service. Otherwise the cached audio is
    // played directly.
    if (!lastSpeechAudio()) {
        oxulog::line("Speech mode: New");
        std::weak_ptr<TabHomeViewModel> home = homeViewModel;
        // The answer is handled at once, so its two outcomes run while this screen still lives.
        SpeechRequest::read(message.content, this, [this, home](const DataResponse& response) {
            // A success plays the returned audio. A failure reloads the table and shows the
            // service's reason in a toast.
            TabHomeViewModel::handleTextToSpeechResponse(
                response, home, [this](const std::string& audio) { playAudio(audio); },
                [this](const std::string& message) {
                    chatTableView->reloadData();
                    // Why nothing is read: the service's own message, such as a used-up quota.
                    ui::Toast::show(this, QStringLiteral("Could not read aloud: ") + QString::fromStdString(message),
                                    speechFailureToastSeconds);
                });
        });
        return;
    }
    oxulog::line("Speech mode: Cache");
    // Only the cached path clears the speaking mark before playback.
    speakingMessageId().clear();
    playAudio(*lastSpeechAudio());
}

void ChatViewController::playAudio(const std::string& data) {
    if (isDeinit) return;
    // The table is reloaded after playback starts so that cells reflect the audio state.
    audioService.playAudioData(QByteArray::fromStdString(data));
    chatTableView->reloadData();
}

void ChatViewController::stopAudioWhenMuted(bool isMute) {
    // Unmuting does nothing here. Muting stops playback by clearing the player.
    if (isMute) audioService.setAudioPlayer(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Image picking

void ChatViewController::openCamera() { presentImagePicker(ImagePicker::SourceType::camera); }

void ChatViewController::openPhotoLibrary() { presentImagePicker(ImagePicker::SourceType::photoLibrary); }

// If there is no picker, the request is silently ignored.
void ChatViewController::presentImagePicker(ImagePicker::SourceType source) {
    if (imagePicker) imagePicker->present(source);
}

void ChatViewController::didSelect(std::optional<QImage> image) { didSelectImage(std::move(image)); }

void ChatViewController::didSelectImage(std::optional<QImage> image) {
    // An empty or null image is ignored, and any photo already attached stays.
    if (!image || image->isNull()) return;
    imageMess = std::move(image);
    inputChatView->update(chatMode, imageMess);
}

// ---------------------------------------------------------------------------------------------
// Header menu, rename and delete

void ChatViewController::presentActionPopup() {
    // The popup is built for this chat. Its width is fixed at 270, and only its height of 187
    // follows the design scale.
    auto* popup = new ActionChatPopup(chatId, viewModel->modelManager);
    popup->preferredContentSize = QSizeF(270, 187 * designScale());
    popup->modalPresentationStyle = ui::PresentationStyle::popover;
    // The popup is anchored to the header's action button, with no arrow.
    popup->popover.sourceView = headerView->actionButton.get();
    popup->popover.permittedArrowDirections = int(ui::ArrowDirection::none);
    popup->popover.showsArrow = false;
    popup->popover.backgroundColor = AppColor::surface;
    popup->setDelegate(this);
    present(popup, true);
    // Whatever had the keys before (the menu's button, or nothing after a click), the bar has them
    // once the menu is done with: after a rename, a delete that was cancelled or no choice at all.
    ui::Presentation::giveFocusBackTo(popup, inputChatView->inputTextView.get());
}

void ChatViewController::didTapRename() { renameChat(); }

void ChatViewController::didTapDelete() { deleteChat(); }

void ChatViewController::renameChat() {
    // The rename popup appears half a second after the choice.
    runAfterDelay(0.5, [this] { showRenamePopup(); });
}

// The current title comes from the published chat list. If the list is null or this chat is no
// longer in it, no popup is shown.
void ChatViewController::showRenamePopup() {
    const ChatListSnapshot list = viewModel->modelManager.chatListPublisher.value();
    if (!list) return;
    for (const ChatPtr& chat : list->chatList) {
        if (chat->id == chatId) {
            showUpdateTitleChatPopup(chatId, chat->title);
            return;
        }
    }
}

void ChatViewController::deleteChat() {
    // Delete only asks for confirmation here. The chat is removed in handlePopupAccept once the
    // user accepts.
    runAfterDelay(0.5, [this] { showNotificationPopup(NotificationPopupType::delete_); });
}

void ChatViewController::handlePopupAccept() {
    // An accept from any popup other than the delete confirmation is ignored here.
    if (NotificationPopup::lastType != NotificationPopupType::delete_) return;
    // If deletion fails, the error is shown and the screen stays. Only a successful delete pops
    // back.
    if (auto deleted = viewModel->modelManager.deleteChat(chatId); !deleted) {
        showFailure(deleted.error());
        return;
    }
    if (navigationController()) navigationController()->popViewController(true);
}
