/*
 * Runs the root screen's launch sequence: setupViews lays out the launch look and fades in the
 * persona's first letter over 500 ms before typeText adds the rest. setupRx waits for the
 * configuration signal, and route then pushes the next screen once, after routeDelay.
 */
#include "RootViewController.h"

#include "LaunchScreen.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/ViewHelpers.h"
#include "Views/Onboarding/Ver1/OnboardingV1ViewController.h"
#include "Views/Tabbar/TabbarViewController.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/NavigationController.h"

#include <QEasingCurve>
#include <QPointer>
#include <QVariantAnimation>

namespace {
const QString personaName = QStringLiteral("OXU");
}

RootViewController::RootViewController() : obViewModel(OnboardingViewModel::shared()) {}

RootViewController::RootViewController(RemoteConfigManagerImpl& remoteManager)
    : viewModel(remoteManager), obViewModel(std::make_shared<OnboardingViewModel>(remoteManager)) {}

void RootViewController::setupViews() {
    BaseViewController::setupViews();
    ui::TextAttributes first;
    first.font = appFont(48, FontWeight::bold);
    first.color = AppColor::titleText;
    // Only the first letter is set here; typeText is handed the remaining letters for the same
    // label.
    appIconLabel->setAttributedText(ui::AttributedString(personaName.left(1), first));
    ui::setHeroId(appIconLabel, QStringLiteral("ironMan"));

    LaunchScreen::setupLaunchLook(this, bgImageView, writtenLabel, modelLabel);
    ui::addSubview(this, appIconLabel);
    ui::layout(appIconLabel).center().equalTo(this);

    // Starts invisible so the fade from 0 to 1 is what appears; the animation is parented to the
    // label and deletes itself when stopped.
    appIconLabel->setAlpha(0);
    auto* fade = new QVariantAnimation(appIconLabel);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(500);
    fade->setEasingCurve(QEasingCurve::InQuad);
    // Guarded so a value arriving after the label is gone does nothing.
    QPointer<ui::Label> label(appIconLabel.get());
    connect(fade, &QVariantAnimation::valueChanged, appIconLabel, [label](const QVariant& value) {
        if (label) label->setAlpha(value.toDouble());
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);

    typeText(appIconLabel, personaName.mid(1), 0.5, 1.0);
}

void RootViewController::setupRx() {
    BaseViewController::setupRx();
    viewModel.remoteManager.didGetConfigPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](bool arrived) {
            // A false value is ignored; route keeps later true values from routing twice.
            if (arrived) route();
        }))
        .disposedBy(disposeBag);
}

void RootViewController::route() {
    // Each real-time update signals again; the launch routes once.
    if (routed) return;
    routed = true;
    // Read when the route is decided, not when the delayed push runs.
    const bool isFirstLaunch = userDefault.isFirstLaunch();
    dispatchMainAfter(routeDelay, this, [this, isFirstLaunch] {
        auto* navigation = navigationController();
        // No navigation controller when the delay ends: nothing is pushed, and routed stays true,
        // so no later signal retries.
        if (!navigation) return;
        if (isFirstLaunch) {
            // There is one onboarding variant: the configured "onboarding" value opens the same one.
            navigation->pushViewController(new OnboardingV1ViewController(), true);
        } else {
            navigation->pushViewController(new TabbarViewController(), true);
        }
    });
}
