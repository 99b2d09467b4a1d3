#pragma once

#include "Bases/BaseViewController.h"
#include "Models/SettingModel.h"
#include "Services/AudioService.h"
#include "Store/StoreProductViewControllerDelegate.h"
#include "Views/Components/AppView.h"
#include "Views/Popup/PopupVoiceDelegate.h"
#include "Widgets/Label.h"
#include "Widgets/ScrollView.h"
#include "Widgets/StackView.h"

#include <functional>
#include <memory>
#include <vector>

// The settings tab: a scrolling page with the "App" section (voice, haptics, app icon), "Our
// growth apps" from "data_app", "About" from "data_about" and the version line. What an About
// row does is fixed by its position in the file.
class TabSettingViewController : public BaseViewController, public PopupVoiceDelegate, public StoreProductViewControllerDelegate {
    Q_OBJECT
public:
    explicit TabSettingViewController(QWidget* parent = nullptr);

    // The fixed addresses of the About rows.
    static inline const QString storePageAddress = QStringLiteral("https://store.oxu.app/app/id6502000000");
    static inline const QString termsOfUseAddress = QStringLiteral("https://oxu.app/terms");
    static inline const QString privacyPolicyAddress = QStringLiteral("https://oxu.app/privacy");
    static inline const QString contactAddress = QStringLiteral("https://oxu.app/contact");
    // Where the resource files are looked up ("<folder>/<name>.json"); set before the screen loads.
    QString resourceFolder = QStringLiteral(":");

    ui::Lazy<ui::ScrollView> scrollView{this};
    ui::Lazy<ui::Label> appLabel{this};
    ui::Lazy<AppView> appView{this};
    ui::Lazy<ui::Label> ourAppLabel{this};
    ui::Lazy<ui::StackView> appStackView{this};
    ui::Lazy<ui::Label> aboutLabel{this};
    ui::Lazy<ui::StackView> aboutStackView{this};
    ui::Lazy<ui::Label> versionLabel{this};
    // The page inside scrollView, as wide as it.
    ui::View* contentView() const { return scrollView->contentView(); }

    using RowsHandler = std::function<void(const std::vector<SettingModel>& rows)>;
    // Reads "<resourceFolder>/<name>.json" as a list of rows and hands them over; a missing,
    // unreadable or undecodable file hands over nothing and says nothing.
    void loadSettingRows(const QString& resourceName, const RowsHandler& handler) const;
    void handleAboutRow(int index);
    void openAppStorePage(const QString& identifier);
    void productViewControllerDidFinish(StoreProductViewController* controller) override;
    // "Open in browser" found no browser: the link with Copy, over the sheet.
    void productViewControllerDidFailToOpen(StoreProductViewController* controller, const QUrl& page, const Error& error) override;
    // The voices popover, anchored under the voice pill.
    void showVoicesPopover();
    // The voice pill's frame in this screen's coordinates.
    QRectF voicePillRect() const;

    AudioService& audioService() override { return *sampleAudioService; }
    // Tests put a recording player in.
    void setAudioService(std::unique_ptr<AudioService> service) { sampleAudioService = std::move(service); }

protected:
    void setupViews() override;
    void setupRx() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void setupLayout();
    void addAppRows(const std::vector<SettingModel>& rows);
    void addAboutRows(const std::vector<SettingModel>& rows);

    std::unique_ptr<AudioService> sampleAudioService = std::make_unique<AudioService>();
};
