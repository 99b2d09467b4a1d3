/*
 * Builds the settings tab: a scrolling page with three titled sections and a version line, where
 * the two lower sections are filled from JSON resource files while the views are set up.
 * setupViews attaches and lays out the views, adds one row per decoded entry and then sizes the
 * scroll content. setupRx wires the App section's voice, haptic and icon actions. App rows open a
 * store sheet for the row's id, About rows act by their position in the file, and leaving the tab
 * stops any voice sample.
 */
#include "TabSettingViewController.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Services/UserDefaultService.h"
#include "Store/StoreProductViewController.h"
#include "Views/Components/AboutItemView.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/AppItemView.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/WideWindow.h"
#include "Views/Popup/NotificationPopupType.h"
#include "Views/Popup/PopupVoices.h"
#include "Views/TabSetting/LogoViewController.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/NavigationController.h"
#include "Widgets/ShareSheet.h"

#include <QFile>
#include <QPointer>

namespace {
// The resource files are small lists; anything bigger is not one of them.
constexpr qint64 maximumResourceBytes = 256 * 1024;
}  // namespace

TabSettingViewController::TabSettingViewController(QWidget* parent) : BaseViewController(parent) {}

void TabSettingViewController::setupViews() {
    BaseViewController::setupViews();
    baseHeader->configure(HeaderType::tabSetting);
    scrollView->setShowsVerticalScrollIndicator(false);

    const std::pair<ui::Label*, const char*> titles[] = {{appLabel, "App"}, {ourAppLabel, "Our growth apps"}, {aboutLabel, "About"}};
    for (auto [label, text] : titles) {
        label->setText(QString::fromUtf8(text));
        label->setTextColor(AppColor::secondaryText);
        label->setFont(appFont(16, FontWeight::bold));
    }
    versionLabel->setText(QStringLiteral("Version ") + QString::fromStdString(appVersion()));
    versionLabel->setTextColor(AppColor::secondaryText);
    versionLabel->setFont(appFont(14, FontWeight::bold));

    for (ui::StackView* stack : {appStackView.get(), aboutStackView.get()}) {
        stack->setAxis(ui::StackAxis::vertical);
        stack->setSpacing(10 * designScale());
        stack->setCornerRadius(15 * designScale());
    }

    // The header is attached and pinned before the scroll view, because setupLayout hangs the
    // scroll view's top on the header's bottom.
    ui::addSubview(this, baseHeader);
    pinTopToTopMargin(baseHeader);
    ui::addSubview(this, scrollView);
    // Every section goes into the scroll view's content page rather than into this screen, so all
    // of them scroll together.
    for (QWidget* view : std::initializer_list<QWidget*>{appLabel, appView, ourAppLabel, appStackView, aboutLabel, aboutStackView, versionLabel})
        ui::addSubview(contentView(), view);
    // Layout runs only once every view it constrains has its parent: the header, the scroll view
    // and the content page.
    setupLayout();

    // The rows are read at once, before loadSettingRows returns.
    loadSettingRows(QStringLiteral("data_app"), [this](const std::vector<SettingModel>& rows) { addAppRows(rows); });
    loadSettingRows(QStringLiteral("data_about"), [this](const std::vector<SettingModel>& rows) { addAboutRows(rows); });
    // Content size is updated only after both stacks hold their rows, which works only because the
    // handlers above run before loadSettingRows returns.
    scrollView->updateContentSize();

    // The toggle starts from the saved haptic setting; later changes are written back through
    // isOnHapticAction in setupRx.
    appView->hapticToggle->setOn(userDefault.isOnHaptic());
}

void TabSettingViewController::setupLayout() {
    const double s = designScale();
    using ui::layout;
    // scrollView: leading and trailing on the screen, under the header, down to the bottom margin
    layout(scrollView).horizontalEdges().equalTo(this);
    // The scroll view's top sits on the header's bottom and its bottom on this screen's bottom, so
    // the page scrolls in the space between.
    layout(scrollView).top().equalTo(baseHeader).bottom();
    layout(scrollView).bottom().equalTo(this);
    // The sections keep to the centred column on a wide window: each is inset 16 on both sides
    // of it, and each title starts where its section does (16 in on a phone).
    // appLabel: 20 below the content's top, leading 16
    layout(appLabel).top().equalTo(contentView()).offset(20 * s);
    layout(appLabel).leading().equalTo(appView).leading();
    // appView: 10 below its title, inset 16 on both sides
    layout(appView).top().equalTo(appLabel).bottom().offset(10 * s);
    widewindow::layoutColumn(appView, contentView(), 16 * s);
    // ourAppLabel: 20 below the App section, leading 16
    layout(ourAppLabel).top().equalTo(appView).bottom().offset(20 * s);
    layout(ourAppLabel).leading().equalTo(appStackView).leading();
    // appStackView: 10 below its title, inset 16 on both sides
    layout(appStackView).top().equalTo(ourAppLabel).bottom().offset(10 * s);
    widewindow::layoutColumn(appStackView, contentView(), 16 * s);
    // aboutLabel: 20 below the apps, leading 16
    layout(aboutLabel).top().equalTo(appStackView).bottom().offset(20 * s);
    layout(aboutLabel).leading().equalTo(aboutStackView).leading();
    // aboutStackView: 10 below its title, inset 16 on both sides
    layout(aboutStackView).top().equalTo(aboutLabel).bottom().offset(10 * s);
    widewindow::layoutColumn(aboutStackView, contentView(), 16 * s);
    // versionLabel: centred, 20 below the About rows, 20 above the content's bottom
    layout(versionLabel).centerX().equalTo(contentView());
    layout(versionLabel).top().equalTo(aboutStackView).bottom().offset(20 * s);
    // The negative offset puts versionLabel's bottom 20 above the content's bottom, which closes
    // the vertical chain that starts at appLabel's top.
    layout(versionLabel).bottom().equalTo(contentView()).offset(-20 * s);
}

void TabSettingViewController::setupRx() {
    BaseViewController::setupRx();
    setupModelPopup();
    setupModelChangeConfirmation();
    // Each App action is wrapped with whileAlive together with this screen, as are the About row
    // actions below.
    appView->pickVoiceAction = whileAlive(this, [this] { showVoicesPopover(); });
    appView->isOnHapticAction = whileAlive(this, [this](bool on) { userDefault.setIsOnHaptic(on); });
    appView->changeIconActon = whileAlive(this, [this] {
        // With no navigation controller the icon chooser is not pushed, and the tap does nothing.
        if (auto* navigation = navigationController()) navigation->pushViewController(new LogoViewController(), true);
    });
}

void TabSettingViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // The interstitial is requested on every appearance of the tab, not only the first one.
    showInterstitialAd();
    // The swipe-back gesture stays off while this tab is showing.
    if (auto* navigation = navigationController()) navigation->setInteractivePopGestureEnabled(false);
}

void TabSettingViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    // A voice sample stops when the tab is left.
    sampleAudioService->setAudioPlayer(nullptr);
}

void TabSettingViewController::loadSettingRows(const QString& resourceName, const RowsHandler& handler) const {
    // Example: with the default folder ":" and the name "data_about", the path becomes
    // ":/data_about.json", which is a Qt resource path.
    QFile file(resourceFolder + QLatin1Char('/') + resourceName + QStringLiteral(".json"));
    // A file that fails to open or is larger than 256 KiB is dropped without a word, and the
    // handler is never called.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumResourceBytes) return;
    // The read is capped at the same limit, so at most 256 KiB is read even if the file changed
    // after the size check.
    const QByteArray bytes = file.read(maximumResourceBytes);
    try {
        // The bytes are parsed strictly and the "rows" array is decoded as SettingModel entries.
        // Any exception from parsing or decoding is swallowed below, so a bad file adds no rows.
        const auto rows = strictjson::list<SettingModel>(strictjson::parse(std::string_view(bytes.constData(), size_t(bytes.size()))), "rows");
        // An empty handler is skipped. The handler runs inside the try block, so an exception it
        // throws is swallowed as well.
        if (handler) handler(rows);
    } catch (const std::exception&) {
    }
}

void TabSettingViewController::addAppRows(const std::vector<SettingModel>& rows) {
    for (const SettingModel& row : rows) {
        auto* item = new AppItemView();
        const QString thumb = QString::fromStdString(row.thumb);
        // The icon is set only when the registry holds an image under the row's thumb name;
        // otherwise the item keeps its default icon.
        if (ui::IconRegistry::shared().hasImage(thumb)) item->iconImageView->setImageNamed(thumb);
        item->titleLabel->setText(QString::fromStdString(row.name));
        appStackView->addArrangedSubview(item);
        const QString identifier = QString::fromStdString(row.id);
        // The identifier is captured by value, so it outlives the loop's row. The store page opens
        // through a dispatch to the main thread.
        item->buttonAction = [this, identifier] { dispatchMain(this, [this, identifier] { openAppStorePage(identifier); }); };
    }
}

void TabSettingViewController::addAboutRows(const std::vector<SettingModel>& rows) {
    for (size_t index = 0; index < rows.size(); ++index) {
        auto* item = new AboutItemView();
        const QString thumb = QString::fromStdString(rows[index].thumb);
        // Here thumb names are looked up as symbols, unlike the app rows, which look them up as
        // images.
        if (ui::IconRegistry::shared().hasSymbol(thumb)) item->iconImageView->setSymbol(thumb, 20, ui::SymbolWeight::regular);
        item->iconImageView->setTintColor(AppColor::primaryText);
        item->titleLabel->setText(QString::fromStdString(rows[index].name));
        aboutStackView->addArrangedSubview(item);
        // A row's index in the file chooses its action in handleAboutRow.
        const int position = int(index);
        item->buttonAction = whileAlive(this, [this, position] { handleAboutRow(position); });
    }
}

void TabSettingViewController::handleAboutRow(int index) {
    // Example: the third row (index 2) opens the privacy policy. Indexes 3 and 5 both open the
    // contact page, and any index above 5 does nothing.
    switch (index) {
    case 0: {
        const QUrl url(storePageAddress);
        // Sharing is skipped when the store address does not parse as a valid URL or prints as an
        // empty string.
        if (!url.isValid() || url.toString().isEmpty()) return;
        // The share sheet is shown through a dispatch to the main thread, with the URL copied into
        // the lambda.
        dispatchMain(this, [this, url] { ui::ShareSheet::share(this, ui::ShareItem{url.toString(), {}}); });
        return;
    }
    case 1: openURLString(termsOfUseAddress); return;
    case 2: openURLString(privacyPolicyAddress); return;
    case 3:
    case 5: openURLString(contactAddress); return;
    case 4: sendSupportMail(); return;
    default: return;
    }
}

void TabSettingViewController::openAppStorePage(const QString& identifier) {
    // Building and loading the sheet is wrapped up so it can run either right away or after a
    // dismissal completes.
    auto openSheet = whileAlive(this, [this, identifier] {
        auto* sheet = new StoreProductViewController();
        sheet->setDelegate(this);
        // Bound to the sheet; a sheet whose screen has gone meanwhile is never shown.
        QPointer<TabSettingViewController> screen(this);
        // The load callback is bound to the sheet. The screen is checked through a QPointer, which
        // becomes null if the screen is destroyed before the load ends.
        sheet->loadProduct(identifier, whileAlive(sheet, [screen, sheet](bool loaded, const std::optional<Error>&) {
            if (loaded && screen) screen->present(sheet, true);
            else sheet->deleteLater();  // a sheet that did not load is never shown
        }));
    });
    // Anything already presented is dismissed without animation first, and the sheet is opened in
    // that dismissal's completion.
    if (presentedViewController()) dismiss(false, openSheet);
    else openSheet();
}

void TabSettingViewController::productViewControllerDidFinish(StoreProductViewController* controller) {
    // A null controller is ignored.
    if (controller) controller->dismiss(true);
}

void TabSettingViewController::productViewControllerDidFailToOpen(StoreProductViewController*, const QUrl& page, const Error&) {
    // The popup shows the page's link; the controller and the error are not used.
    showOpenFailure(OpenFailurePopup::link(page));
}

QRectF TabSettingViewController::voicePillRect() const {
    const ui::Button* pill = appView->pickVoiceButton;
    // Qt's mapTo needs this screen to be an ancestor of the pill, which holds because appView sits
    // in this screen's scroll content.
    return QRectF(QPointF(pill->mapTo(this, QPoint(0, 0))), QSizeF(pill->size()));
}

void TabSettingViewController::showVoicesPopover() {
    auto* popup = new PopupVoices();
    popup->preferredContentSize = QSizeF(75, 163 * designScale());
    popup->modalPresentationStyle = ui::PresentationStyle::popover;
    popup->setDelegate(this);
    // The popover is first set up from the pill's rectangle. Its source is then replaced with the
    // pill view itself and an empty rectangle.
    setupPopoverFromRect(popup, voicePillRect());
    // Anchored on the pill itself: it stays by the pill when the window's size moves the pill.
    popup->popover.sourceView = appView->pickVoiceButton.get();
    popup->popover.sourceRect = QRectF();
    present(popup, true);
}
