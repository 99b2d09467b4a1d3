#include "RootViewController.h"

#include "Dispatch/Schedulers.h"
#include "Navigation/NavigationController.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/ViewHelpers.h"
#include "Views/Onboarding/Ver1/OnboardingV1ViewController.h"
#include "Views/Tabbar/TabbarViewController.h"
#include "Widgets/Layout/ConstraintLayout.h"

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
    const double s = designScale();
    bgImageView->setImageNamed(QStringLiteral("LaunchImage"));
    bgImageView->setContentMode(ui::ContentMode::aspectFill);

    ui::TextAttributes first;
    first.font = appFont(48, FontWeight::bold);
    first.color = AppColor::titleText;
    appIconLabel->setAttributedText(ui::AttributedString(personaName.left(1), first));
    appIconLabel->setObjectName(QStringLiteral("ironMan"));  // the shared-element id

    writtenLabel->setText(QStringLiteral("From"));
    writtenLabel->setTextColor(AppColor::primaryText);
    writtenLabel->setFont(appFont(14, FontWeight::regular));
    modelLabel->setText(QStringLiteral("morvask"));
    modelLabel->setTextColor(AppColor::primaryText);
    modelLabel->setFont(appFont(20, FontWeight::bold));

    for (QWidget* view : std::initializer_list<QWidget*>{bgImageView, appIconLabel, writtenLabel, modelLabel})
        ui::addSubview(this, view);
    ui::layout(bgImageView).edges().equalTo(this);
    ui::layout(appIconLabel).center().equalTo(this);
    ui::layout(modelLabel).centerX().equalTo(this);
    // The bottom layout margin of a desktop window is its edge plus the standard 8 points.
    ui::layout(modelLabel).bottom().equalTo(this).bottom().offset(-(8 + 10) * s);
    ui::layout(writtenLabel).centerX().equalTo(this);
    ui::layout(writtenLabel).bottom().equalTo(modelLabel).top();

    appIconLabel->setAlpha(0);
    auto* fade = new QVariantAnimation(appIconLabel);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(500);
    fade->setEasingCurve(QEasingCurve::InQuad);
    QPointer<ui::Label> label(appIconLabel.get());
    connect(fade, &QVariantAnimation::valueChanged, appIconLabel, [label](const QVariant& value) {
        if (label) label->setAlpha(value.toDouble());
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);

    typeText(appIconLabel, personaName.mid(1), 0.5, 1.0);
}

void RootViewController::setupRx() {
    BaseViewController::setupRx();
    QPointer<RootViewController> guard(this);
    viewModel.remoteManager.didGetConfigPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe([guard](bool arrived) {
            if (guard && arrived) guard->route();
        })
        .disposedBy(disposeBag);
}

void RootViewController::route() {
    // Each real-time update signals again; the launch routes once.
    if (routed) return;
    routed = true;
    const bool isFirstLaunch = userDefault.isFirstLaunch();
    QPointer<RootViewController> guard(this);
    dispatchMainAfter(routeDelay, [guard, isFirstLaunch] {
        if (!guard) return;
        auto* navigation = guard->navigationController();
        if (!navigation) return;
        if (isFirstLaunch) {
            // There is one onboarding variant: the configured "onboarding" value opens the same one.
            navigation->pushViewController(new OnboardingV1ViewController(), true);
        } else {
            navigation->pushViewController(new TabbarViewController(), true);
        }
    });
}
