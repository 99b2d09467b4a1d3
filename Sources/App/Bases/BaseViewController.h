#pragma once

#include "ModelChoice.h"
#include "Reactive/Rx.h"
#include "TabbarViewModel.h"
#include "Views/Components/HeaderView.h"
#include "Views/Popup/ErrorPopup.h"
#include "Views/Popup/ModelPopup.h"
#include "Views/Popup/NotificationPopup.h"
#include "Views/Popup/OpenFailurePopup.h"
#include "Views/Popup/ReviewRequestPopup.h"
#include "Views/Popup/TutorCreatePopup.h"
#include "Views/Popup/UpdateTitleChatPopup.h"
#include "Widgets/ImageView.h"
#include "Widgets/ViewController.h"

#include <QPixmap>
#include <QRectF>

#include <functional>
#include <optional>

class UserDefaultService;

// The base of every screen: the build order (setupViews, then setupRx, once; localize on every
// appearance), the screen background, the shared header and popups, and the copy, share,
// open-URL, mail, photo-saving and interstitial helpers.
class BaseViewController : public ui::ViewController {
    Q_OBJECT
public:
    explicit BaseViewController(QWidget* parent = nullptr);
    ~BaseViewController() override;

    // The support address of the mail the error popup and the settings screen open.
    static inline const QString supportAddress = QStringLiteral("support@oxu.app");

    ui::Lazy<ModelPopup> pickModelPopup{this};
    ui::Lazy<TutorCreatePopup> tutorCreatePopup{this};
    ui::Lazy<UpdateTitleChatPopup> updateTitleChatPopup{this};
    ui::Lazy<NotificationPopup> notificationPopup{this};
    ui::Lazy<ErrorPopup> errorPopup{this};
    ui::Lazy<ReviewRequestPopup> reviewRequestPopup{this};
    ui::Lazy<HeaderView> baseHeader{this};

    UserDefaultService& userDefault;
    TabbarViewModel& viewModel;
    rx::DisposeBag disposeBag;

    virtual void bindHeaderSpeaker();
    // Pushes the main screen (true: also marks the first launch done), then trims the stack to
    // its top screen.
    // Prepares `controller` (already in the popover style) as a popover over this screen without
    // an arrow, anchored on a view or on a rectangle of this screen; the caller presents it.
    virtual void setupPopoverFromView(ui::ViewController* controller, QWidget* sourceView);
    virtual void setupPopoverFromRect(ui::ViewController* controller, const QRectF& sourceRect);
    virtual void goToMain(bool value);
    virtual void copyText(const QString& text);
    virtual void shareText(const QString& text);
    virtual void shareImage(const std::optional<QImage>& image);

    // Asks the interstitial service for an ad 0.5 s from now, over this screen.
    void showInterstitialAd();
    // The support mail in the composer; without a mail program, as a mailto: address; when
    // nothing takes that, the open-failure popup with the address and the subject.
    void sendSupportMail();
    // Opens a web or mail address outside the app; when no program takes it, the open-failure
    // popup shows it with Copy.
    void openURLString(const QString& text);
    // The popup for something that could not be opened outside the app, over whatever shows.
    void showOpenFailure(const OpenFailurePopup::Content& content);
    static QPixmap templateSymbolImage(const QString& name);
    // Places the header: leading and trailing on the screen's, top on its top margin.
    void pinTopToTopMargin(QWidget* header);
    // Saves an image view's picture (downloading it first when given an address) and toasts.
    void saveImageToPhotos(const std::optional<QString>& urlText, ui::ImageView* imageView);

    // Popup hosting.
    void addNotificationPopup();
    void setupNotificationPopup(std::function<void()> cancelAction, std::function<void()> acceptAction);
    void showNotificationPopup(NotificationPopupType type);
    void hideNotificationPopup();
    // The tab screens' confirmation of a model change chosen while a conversation is open on the
    // home screen: Cancel only closes the popup; accepting runs confirmModelChange.
    void setupModelChangeConfirmation();
    // Makes the version waiting in pendingModelVersion current and sends false on
    // hasChatHomePublisher.
    void confirmModelChange();
    void addErrorPopup();
    void setupErrorPopup();
    void showErrorPopup();
    void hideErrorPopup();
    void finishPopupAppearance(QWidget* view);
    // The model chooser, opened by the header's model button.
    void setupModelPopup();
    void showModelPopup();
    // The model chooser's choice (the rule of ModelChoice); hideModelPopup closes the chooser.
    void selectModel(const ModelVersionModel& version);
    virtual void hideModelPopup();
    // AI tutor creation: "Create" with a description stores it in tutorIdeaText, starts the
    // spinner and runs createTutor; the background and "Cancel" hide the popup.
    void setupTutorCreatePopup(std::function<void()> createTutor);
    void showTutorCreatePopup();
    void hideTutorCreatePopup();
    // The review request of the app's own: "Rate" opens the store's review page (the
    // open-failure popup when nothing takes it); "Not now", the backdrop and Escape only close.
    void showReviewRequestPopup();
    void hideReviewRequestPopup();
    void openStoreReviewPage();
    // The rename popup.
    void setupUpdateTitleChatPopup();
    void showUpdateTitleChatPopup(const std::string& chatId, const std::string& title);
    void hideUpdateTitleChatPopup();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    virtual void setupViews() {}
    virtual void setupRx() {}
    virtual void localize() {}
    // Something typed on the screen and not yet used (sent, saved): while it holds, Escape leaves
    // the screen where it is, since one stray key would throw it away; the back button still goes.
    // A screen that asks before leaving needs none of this.
    virtual bool holdsUnsentInput() const { return false; }

private:
    void addPopup(QWidget* popup);
    void refreshModelAvatar();
    std::string description;  // the screen's class and address, known once it has loaded
    void springIn(QWidget* card);
};

// The tutor description typed in the creation popup; emptied when the popup hides.
extern std::string tutorIdeaText;

// The main screen goToMain pushes (made where it is defined, so the base needs no screen header).
ui::ViewController* makeMainTabbar();
