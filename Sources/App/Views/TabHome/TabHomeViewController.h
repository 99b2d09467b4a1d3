#pragma once

#include "Bases/BaseViewController.h"
#include "Views/Components/InputChatView.h"
#include "Views/Popup/TutorEditPopup.h"

#include <QScrollArea>

#include <memory>
#include <string>

class ChatViewModel;
class InputBarController;
class MostUsedSection;
class RecentlySection;
class TutorSection;
class SpeechToTextService;
class TabHomeViewModel;

// The "AI" tab, where conversations start: under the header (model chooser, speaker switch and
// the "…" tutor menu) a scrolling page, and the input bar below it. Sending from the bar or
// tapping a task stores a new conversation and opens it; a recent conversation reopens.
//
// It also paces interstitials (none on the first appearance in a launch, which starts the
// interval clock; later appearances offer one) and makes the tab's one review request.
class TabHomeViewController : public BaseViewController, public TutorEditPopupPopupDelegate {
    Q_OBJECT
public:
    struct Dependencies {
        std::shared_ptr<TabHomeViewModel> viewModel;
        std::shared_ptr<ChatViewModel> chatViewModel;
        std::unique_ptr<SpeechToTextService> speechToTextService;
    };

    explicit TabHomeViewController(QWidget* parent = nullptr);
    TabHomeViewController(Dependencies dependencies, QWidget* parent = nullptr);
    ~TabHomeViewController() override;

    // The send button's state of this tab alone (1 microphone, 2 recording, 3 send).
    static SendButtonState currentSendButtonState() { return sendButtonState; }

    ui::Lazy<QScrollArea> scrollView{this};
    ui::Lazy<ui::View> contentScrollView{this};
    ui::Lazy<InputChatView> inputChatView{this};
    // Made in setupViews, inside contentScrollView, with the screen's view models.
    RecentlySection* recentlySectionView = nullptr;
    MostUsedSection* mostUsedSectionView = nullptr;
    TutorSection* tutorSectionView = nullptr;

    std::shared_ptr<TabHomeViewModel> homeViewModel;
    std::shared_ptr<ChatViewModel> chatViewModel;
    std::unique_ptr<SpeechToTextService> speechToTextService;
    InputBarController* inputBar = nullptr;
    bool isCanShowInter = false;

    // Section heights when shown (hidden: 0, and no gap above).
    static constexpr double recentlyHeight = 360;
    static constexpr double mostUsedHeight = 210;

    void applyHistoryTask();
    void applyChatList();
    void updateRecentlyLayout(bool hasHistory, bool hasChats);
    void updateMostUsedLayout(bool hasHistory);
    void scrollToTutorSection();
    void openTaskConversation(const std::string& tutorId, const std::string& taskId, const std::string& taskName);
    void openChat(const std::string& chatId);
    void startNewChat();
    void presentTutorMenu();
    // The tutor menu's "Edit Tutor": opens the tutor list on this screen's navigation.
    void openTutorList();
    void handleFirstAppearance();
    void checkHomeReviewRequest();
    void requestStoreReview();

protected:
    void setupViews() override;
    void setupRx() override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Tests set the process-wide state through it.
    friend class HomeScreenProbe;

    static inline SendButtonState sendButtonState = SendButtonState::microphone;
    // Cleared by the first appearance in the process: first-visit handling runs once a launch.
    static inline bool isFirstAppearance = true;

    void setupLayout();
    void offerInterstitial();
    // Sizes the page's content to the scroll view's width and the sections' heights.
    void fitContent();
    void setupSections();

    ui::LayoutConstraint recentlyTopConstraint;
    ui::LayoutConstraint recentlyHeightConstraint;
    ui::LayoutConstraint mostUsedTopConstraint;
    ui::LayoutConstraint mostUsedHeightConstraint;
};
