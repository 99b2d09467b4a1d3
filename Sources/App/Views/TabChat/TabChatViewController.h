#pragma once

#include "Bases/BaseViewController.h"
#include "Models/ChatListModel.h"
#include "Views/Components/EmptyView.h"
#include "Views/Components/InputChatView.h"
#include "Widgets/TableView.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ChatViewModel;
class InputBarController;
class SpeechToTextService;
class TabHomeViewModel;

// The Chat tab: every stored conversation in four age groups ("TODAY", "YESTERDAY",
// "THIS WEEK", "WEEKS AGO"), newest first, each a title row followed by its conversation
// cards; a click on a card reopens the conversation. With no conversation at all the
// placeholder covers the list. The tab's own input bar starts a new conversation.
//
// The four groups are one virtual table (section = group; row 0 its title, then one row per
// card), so only the cards in view are ever built, whatever the history's size.
//
// Keyboard on the desktop: the bar's text view holding the focus stands for the keyboard being
// up. Clicks on the list are never lost to it: a press on the list ends editing first, and the
// focus leaving the text view is both the keyboard's will-hide and its did-hide, so the card
// under the pointer opens on release.
class TabChatViewController : public BaseViewController, public ui::TableViewDataSource {
    Q_OBJECT
public:
    // What a test may hand in; a member left empty is made as in the app.
    struct Dependencies {
        std::unique_ptr<SpeechToTextService> speechToTextService;
    };
    explicit TabChatViewController(QWidget* parent = nullptr);
    explicit TabChatViewController(Dependencies dependencies, QWidget* parent = nullptr);
    ~TabChatViewController() override;

    // The send button's state (1 microphone, 2 recording, 3 send), the tab's own.
    static SendButtonState currentSendButtonState() { return sendButtonState; }

    static constexpr int groupCount = 4;
    // The conversations of one age group (age = now - editedDate; a future date is "TODAY"),
    // in list order; an empty list for a section outside 0...3.
    static std::vector<ChatPtr> chatsInAgeGroup(const std::vector<ChatPtr>& list, std::int64_t now, int section);
    static QString groupTitle(int section);

    ui::Lazy<ui::TableView> historyTableView{this};
    ui::Lazy<EmptyView> empyView{this};
    ui::Lazy<InputChatView> inputChatView{this};
    // Drives the bar the same way as on the home tab; made in setupViews.
    InputBarController* inputBar = nullptr;

    // TableViewDataSource
    int numberOfSections(ui::TableView&) override { return groupCount; }
    int numberOfRows(ui::TableView&, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView&, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) override;

    void openChat(const std::string& chatId);
    // Stores a new conversation and opens it with the bar's text, output choice and photo.
    void startNewChat();
    // Empty state and regrouping on every chat-list change.
    void applyChatList(const ChatListSnapshot& list);
    // Regroups the current list against the time now and redraws the rows in view.
    void reloadHistory();
    void focusInput();

    bool canOpenHistoryMessage() const { return isCanOpenHistoryMessage; }

protected:
    void setupViews() override;
    void setupRx() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static inline SendButtonState sendButtonState = SendButtonState::microphone;

    void setupLayout();
    void keyboardWillShow();
    void keyboardDidHide();
    void endEditing();

    std::shared_ptr<ChatViewModel> viewModel;
    std::shared_ptr<TabHomeViewModel> homeViewModel;
    std::unique_ptr<SpeechToTextService> speechToTextService;
    // The chat list last published, and its four groups as of the last reload.
    ChatListSnapshot chatList;
    std::array<std::vector<ChatPtr>, groupCount> groups;
    bool isCanOpenHistoryMessage = true;
};
