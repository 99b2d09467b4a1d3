/*
 * Implements the shared screen behaviour. On load it records the screen's description for the
 * deinit log, turns on tap-outside keyboard dismissal for the whole app, hides the navigation bar
 * and routes Escape to the screen's own back button, then builds the subclass through setupViews
 * and setupRx; each appearance re-shows the tab bar and reruns localize. The remaining helpers
 * copy, share, anchor popovers, ask for interstitial ads, compose support mail, open addresses and
 * save images. Callbacks that can outlive the call are tied to the screen through whileAlive, a
 * QPointer or the screen's disposeBag.
 */
#include "BaseViewController.h"

#include "Ads/AdRequest.h"
#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Foundation/Log.h"
#include "Services/InterstitialAdService.h"
#include "Services/MailController.h"
#include "Services/UserDefaultService.h"
#include "System/KeyboardManager.h"
#include "System/URLOpener.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/ViewHelpers.h"
#include "Widgets/Button.h"
#include "Widgets/EscapeKey.h"
#include "Widgets/IconRegistry.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/NavigationController.h"
#include "Widgets/TabBarController.h"
#include "Widgets/Spring.h"
#include "Widgets/ShareSheet.h"
#include "Widgets/Toast.h"

#include <QClipboard>
#include <QUrlQuery>
#include <QGuiApplication>

namespace {

// Clicks the screen's own back button when it shows one; false when there is none.
bool tapShownBackButton(BaseViewController* screen) {
    // findChildren searches all descendants, not only direct children; the first matching button
    // wins.
    for (ui::Button* button : screen->findChildren<ui::Button*>()) {
        // Only a shown, enabled button named "Back" for accessibility counts.
        if (button->accessibleName() != QLatin1String("Back") || !button->isVisible() || !button->isEnabled()) continue;
        // A screen inside this one answers for its own buttons.
        QWidget* owner = button->parentWidget();
        while (owner && !qobject_cast<BaseViewController*>(owner)) owner = owner->parentWidget();
        if (owner != screen) continue;
        // Returning true reports Escape as handled.
        button->click();
        return true;
    }
    return false;
}

}  // namespace

// Both are references to shared instances, so every screen reads and writes the same settings
// store and tab view model.
BaseViewController::BaseViewController(QWidget* parent)
    : ui::ViewController(parent), userDefault(UserDefaultService::shared()), viewModel(TabbarViewModel::shared()) {}

BaseViewController::~BaseViewController() {
    // By now the screen's own class is gone, so the name comes from when it was loaded.
    oxulog::line("========= Deinit " + (description.empty() ? std::string(metaObject()->className()) : description));
}

void BaseViewController::viewDidLoad() {
    // Built here rather than in the constructor: there metaObject() would still name
    // BaseViewController, not the subclass.
    description = std::string(metaObject()->className()) + "(" +
                  QString::asprintf("%p", static_cast<void*>(this)).toStdString() + ")";
    // The keyboard manager is shared, so this flag holds for the whole app, not only this screen.
    KeyboardManager::shared().shouldResignOnTouchOutside = true;
    setBackgroundColor(AppColor::screenBackground);
    if (auto* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
        navigation->setInteractivePopGestureEnabled(true);
    }
    // Escape with nothing over the screen goes back as its back button does, unless that would
    // throw away what was typed here: then it stays, and no screen around it goes back either.
    ui::setBackAction(this, [this] { return holdsUnsentInput() || tapShownBackButton(this); });
    // setupRx runs after setupViews, so bindings can rely on the views already being built.
    setupViews();
    setupRx();
}

void BaseViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Every appearance shows the tab bar again, whatever a previous screen did to it.
    if (auto* tabs = tabBarController()) tabs->setTabBarHidden(false);
    // Runs on each appearance, not only at load, so texts are set again every time the screen
    // comes back.
    localize();
}

void BaseViewController::bindHeaderSpeaker() {
    auto& manager = viewModel.modelManager;
    baseHeader->speakerButton->tap()
        .observeOn(Schedulers::main())
        .subscribe([this, &manager](const Unit&) {
            // The config is read fresh from the store on each tap; the icon is changed only by the
            // publisher below, not here.
            VoiceConfigModel config = userDefault.voiceConfig();
            config.isMute = !config.isMute;
            manager.setVoiceConfig(config);
        })
        .disposedBy(disposeBag);
    // The icon follows every value the publisher sends, whatever sent it.
    manager.voiceConfigPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe([this](const VoiceConfigModel& config) { baseHeader->setSpeakerIcon(config.isMute); })
        .disposedBy(disposeBag);
}

// Example: stack [A, B] with true becomes [A, B, Main] after the push, then [Main]; with false
// nothing is pushed and [A, B] becomes [B].
void BaseViewController::goToMain(bool value) {
    ui::NavigationController* navigation = navigationController();
    if (value) {
        userDefault.setIsFirstLaunch(false);
        if (navigation) navigation->pushViewController(makeMainTabbar(), true);
    }
    if (navigation && !navigation->viewControllers().empty())
        navigation->setViewControllers({navigation->viewControllers().back()}, false);
}

void BaseViewController::copyText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    ui::Toast::show(this, QStringLiteral("Copied"));
}

void BaseViewController::shareText(const QString& text) { ui::ShareSheet::share(this, ui::ShareItem{text, {}}); }

void BaseViewController::shareImage(const std::optional<QImage>& image) {
    // No picture: the sheet has nothing to offer.
    if (!image || image->isNull()) return;
    // An image-only item: the text part is empty.
    ui::ShareSheet::share(this, ui::ShareItem{{}, *image});
}

void BaseViewController::setupPopoverFromView(ui::ViewController* controller, QWidget* sourceView) {
    if (!controller) return;
    // Without a source view the anchor is an empty rectangle; otherwise the view's rect is mapped
    // into this screen's coordinates, because the popover's sourceView is this screen.
    const QRectF bounds = sourceView ? QRectF(sourceView->rect()) : QRectF();
    const QRectF inScreen = sourceView ? QRectF(sourceView->mapTo(this, bounds.topLeft().toPoint()), bounds.size()) : bounds;
    setupPopoverFromRect(controller, inScreen);
}

void BaseViewController::setupPopoverFromRect(ui::ViewController* controller, const QRectF& sourceRect) {
    if (!controller) return;
    controller->popover.sourceView = this;
    controller->popover.sourceRect = sourceRect;
    // No permitted arrow direction, matching showsArrow being off.
    controller->popover.permittedArrowDirections = int(ui::ArrowDirection::none);
    controller->popover.showsArrow = false;
    controller->popover.backgroundColor = AppColor::surface;
    // A tap outside always closes it; closing needs nothing further.
    controller->popoverShouldDismiss = [] { return true; };
    // Clears any dismiss callback left from an earlier use of the same controller.
    controller->popoverDidDismiss = {};
}

void BaseViewController::showInterstitialAd() {
    dispatchMainAfter(0.5, this, [this] {
        // The result is only logged; the subscription sits in this screen's disposeBag.
        InterstitialAdService::showAdIfAllowedObservable(InterstitialAdService::shared().weak_from_this(), this)
            .observeOn(Schedulers::main())
            .subscribe([](bool shown) {
                oxulog::line(std::string("Interstitial result show ad: ") + (shown ? "true" : "false"));
            })
            .disposedBy(disposeBag);
    });
}

void BaseViewController::sendSupportMail() {
    const QString name = QString::fromStdString(appName());
    // The body opens with a blank line and a separator, so the user writes above the app name and
    // version.
    const MailDraft draft{
        .toRecipients = {supportAddress},
        .subject = QStringLiteral("Request support on ") + name,
        .body = QStringLiteral("\n---\nApp Name: ") + name + QStringLiteral("\nVersion: ") + QString::fromStdString(appVersion()),
    };
    // The QPointer becomes null when the screen is destroyed, so every failure path checks it
    // before showing anything.
    QPointer<BaseViewController> screen(this);
    // Built once so the composer's failure and the mail controller's error show the same popup.
    const OpenFailurePopup::Content failure = OpenFailurePopup::mail(supportAddress, draft.subject);
    auto tellFailure = [screen, failure] {
        if (screen) screen->showOpenFailure(failure);
    };
    // A composer whose Send found no mail program closes, then the popup says where to write.
    auto finished = [tellFailure](MailComposeViewController* composer, MailComposeResult result, const std::optional<Error>&) {
        // Only a failed result shows the popup, as the completion of the composer's dismissal;
        // other results just close it.
        composer->dismissComposer(true, result == MailComposeResult::failed ? std::function<void()>(tellFailure) : std::function<void()>());
    };
    QPointer<MailComposeDialog> composer =
        MailController::shared().makeMailComposer(finished, draft, [tellFailure](const Error&) { tellFailure(); });
    if (!composer) return;
    // Bound to the composer; one whose screen has gone meanwhile is never shown.
    dispatchMain(composer, [screen, composer, draft] {
        if (!screen) {
            composer->deleteLater();
            return;
        }
        composer->setToRecipients(draft.toRecipients);
        composer->setSubject(draft.subject);
        composer->setMessageBody(draft.body);
        screen->present(composer, true);
    });
}

void BaseViewController::openURLString(const QString& text) {
    // StrictMode rejects malformed text; text without a scheme, such as a bare host name, parses
    // as a relative path and is dropped.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return;
    URLOpener::shared().open(url, whileAlive(this, [this, url](const VoidResult& opened) {
        if (opened) return;
        oxulog::line("Address not opened: " + opened.error().message);
        // Only a not-opened failure shows the popup; any other error is only logged.
        if (!URLOpener::isFailure(opened.error(), URLOpener::Failure::notOpened)) return;
        // For mailto, the path is the recipient and the subject comes from the query, fully
        // decoded.
        if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0)
            showOpenFailure(OpenFailurePopup::mail(url.path(), QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded)));
        else
            showOpenFailure(OpenFailurePopup::link(url));
    }));
}

void BaseViewController::showOpenFailure(const OpenFailurePopup::Content& content) { OpenFailurePopup::present(this, content); }

QPixmap BaseViewController::templateSymbolImage(const QString& name) {
    auto& icons = ui::IconRegistry::shared();
    // An unknown symbol yields an empty pixmap; known ones are drawn at 18 in primary text colour,
    // medium weight.
    if (!icons.hasSymbol(name)) return {};
    return icons.symbol(name, 18, AppColor::primaryText, ui::SymbolWeight::medium);
}

void BaseViewController::pinTopToTopMargin(QWidget* header) {
    ui::layout(header).horizontalEdges().equalTo(this);
    // The offset scales with the design: a scale of 1.5 gives 8 × 1.5 = 12.
    ui::layout(header).top().equalTo(this).top().offset(8 * designScale());
}

void BaseViewController::saveImageToPhotos(const std::optional<QString>& urlText, ui::ImageView* imageView) {
    ::saveImageToPhotos(urlText, imageView, this, whileAlive(this, [this](const Result<QString>& saved) {
        ui::Toast::show(this, saved ? QStringLiteral("Your image has been saved to your photos.")
                                    : QStringLiteral("Save error"));
    }));
}
