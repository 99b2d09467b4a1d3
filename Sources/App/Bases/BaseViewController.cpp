#include "BaseViewController.h"

#include "Ads/AdRequest.h"
#include "Dispatch/Schedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Foundation/Log.h"
#include "Navigation/NavigationController.h"
#include "Navigation/TabBarController.h"
#include "Services/InterstitialAdService.h"
#include "Services/UserDefaultService.h"
#include "System/KeyboardManager.h"
#include "System/URLOpener.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/ViewHelpers.h"
#include "Widgets/IconRegistry.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/Spring.h"
#include "Widgets/Toast.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrlQuery>


BaseViewController::BaseViewController(QWidget* parent)
    : nav::ViewController(parent), userDefault(UserDefaultService::shared()), viewModel(TabbarViewModel::shared()) {}

BaseViewController::~BaseViewController() {
    // By now the screen's own class is gone, so the name comes from when it was loaded.
    oxulog::line("========= Deinit " + (description.empty() ? std::string(metaObject()->className()) : description));
}

void BaseViewController::viewDidLoad() {
    description = std::string(metaObject()->className()) + "(" +
                  QString::asprintf("%p", static_cast<void*>(this)).toStdString() + ")";
    KeyboardManager::shared().shouldResignOnTouchOutside = true;
    setBackgroundColor(AppColor::screenBackground);
    if (auto* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
        navigation->setInteractivePopGestureEnabled(true);
    }
    setupViews();
    setupRx();
}

void BaseViewController::viewWillAppear(bool animated) {
    nav::ViewController::viewWillAppear(animated);
    if (auto* tabs = tabBarController()) tabs->setTabBarHidden(false);
    localize();
}

void BaseViewController::bindHeaderSpeaker() {
    auto& manager = viewModel.modelManager;
    baseHeader->speakerButton->tap()
        .observeOn(Schedulers::main())
        .subscribe([this, &manager](const Unit&) {
            VoiceConfigModel config = userDefault.voiceConfig();
            config.isMute = !config.isMute;
            manager.setVoiceConfig(config);
        })
        .disposedBy(disposeBag);
    manager.voiceConfigPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe([this](const VoiceConfigModel& config) { baseHeader->setSpeakerIcon(config.isMute); })
        .disposedBy(disposeBag);
}

void BaseViewController::goToMain(bool value) {
    nav::NavigationController* navigation = navigationController();
    if (value) {
        userDefault.setIsFirstLaunch(false);
        if (navigation) navigation->pushViewController(makeMainTabbar(), true);
    }
    if (navigation && !navigation->viewControllers().isEmpty())
        navigation->setViewControllers({navigation->viewControllers().last()}, false);
}

void BaseViewController::copyText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    ui::Toast::show(this, QStringLiteral("Copied"));
}

// SEAM: the kit's share sheet has not landed; until it does, sharing hands the text to the
// clipboard and the picture to the Pictures folder.
void BaseViewController::shareText(const QString& text) { copyText(text); }

void BaseViewController::shareImage(const std::optional<QImage>& image) {
    if (!image || image->isNull()) return;
    QPointer<BaseViewController> guard(this);
    writePictureToPhotos(*image, [guard](const Result<QString>& saved) {
        if (!guard) return;
        ui::Toast::show(guard, saved ? QStringLiteral("Your image has been saved to your photos.")
                                     : QStringLiteral("Save error"));
    });
}

void BaseViewController::showInterstitialAd() {
    QPointer<BaseViewController> guard(this);
    dispatchMainAfter(0.5, [guard] {
        if (!guard) return;
        InterstitialAdService::showAdIfAllowedObservable(InterstitialAdService::shared().weak_from_this(), guard)
            .observeOn(Schedulers::main())
            .subscribe([](bool shown) {
                oxulog::line(std::string("Interstitial result show ad: ") + (shown ? "true" : "false"));
            })
            .disposedBy(guard->disposeBag);
    });
}

void BaseViewController::sendSupportMail() {
    // The desktop's mail program composes: the address, subject and body go in a mailto: link.
    const QString name = QString::fromStdString(appName());
    QUrl url(QStringLiteral("mailto:") + supportAddress);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Request support on ") + name);
    query.addQueryItem(QStringLiteral("body"), QStringLiteral("\n---\nApp Name: ") + name + QStringLiteral("\nVersion: ") +
                                                   QString::fromStdString(appVersion()));
    url.setQuery(query);
    dispatchMain([url] { URLOpener::shared().open(url); });
}

void BaseViewController::openURLString(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return;
    URLOpener::shared().open(url);
}

QPixmap BaseViewController::templateSymbolImage(const QString& name) {
    auto& icons = ui::IconRegistry::shared();
    if (!icons.hasSymbol(name)) return {};
    return icons.symbol(name, 18, AppColor::primaryText, ui::SymbolWeight::medium);
}

void BaseViewController::pinTopToTopMargin(QWidget* header) {
    ui::layout(header).horizontalEdges().equalTo(this);
    ui::layout(header).top().equalTo(this).top().offset(8 * designScale());
}

void BaseViewController::saveImageToPhotos(const std::optional<QString>& urlText, ui::ImageView* imageView) {
    QPointer<BaseViewController> guard(this);
    ::saveImageToPhotos(urlText, imageView, this, [guard](const Result<QString>& saved) {
        if (!guard) return;
        ui::Toast::show(guard, saved ? QStringLiteral("Your image has been saved to your photos.")
                                     : QStringLiteral("Save error"));
    });
}
