/*
 * Sets up application-wide names, fonts, picture loading and question and focus looks before any
 * window exists. Once the delegate reports its launch finished, it starts ad consent over the root
 * screen and begins following the application's state.
 */
#include "AppLaunch.h"

#include "AppDelegate.h"
#include "Services/AdsLaunch.h"
#include "Services/ImageLoading.h"
#include "Views/Components/AppColor.h"
#include "Views/Popup/SystemQuestionPopup.h"
#include "Widgets/Button.h"
#include "Widgets/Screen.h"
#include "Widgets/ViewController.h"

#include <QApplication>

namespace AppLaunch {

void prepareApplication() {
    QApplication::setApplicationName(QStringLiteral("OXU"));
    QApplication::setApplicationDisplayName(QStringLiteral("OXU"));
    QApplication::setApplicationVersion(QStringLiteral(OXU_VERSION));
    ui::installFontFallback();
    ImageLoading::install();
    SystemQuestionPopup::installAsPresenter();
    ui::Button::setFocusRingColor(AppColor::primaryText);
}

void startAfterLaunch(AppDelegate& delegate) {
    // The action keeps a reference to the delegate, so the delegate must outlive the finished
    // launch.
    delegate.afterLaunch([&delegate] {
        // Consent for ads over the launch look (after the tracking question), then the ad network.
        if (delegate.window) AdsLaunch::gatherConsentAndStartAds(ui::rootViewController(delegate.window));
        delegate.followApplicationState();
        // Following begins only now, so an application that was already active missed its
        // activation; this call makes up for it.
        if (QGuiApplication::applicationState() == Qt::ApplicationActive) delegate.applicationDidBecomeActive();
    });
}

}  // namespace AppLaunch
