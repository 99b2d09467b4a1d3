#pragma once

#include "Bases/BaseViewController.h"
#include "RootViewModel.h"
#include "Views/Onboarding/OnboardingViewModel.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"

#include <memory>

// The first screen: the launch look (the persona's first letter, the rest typed in, over the
// launch picture) while the configuration loads, then one route: onboarding on a first launch,
// the tab bar otherwise, 1.5 s after the configuration has arrived.
class RootViewController : public BaseViewController {
    Q_OBJECT
public:
    static constexpr double routeDelay = 1.5;

    RootViewController();
    // With a given configuration manager (tests).
    explicit RootViewController(RemoteConfigManagerImpl& remoteManager);

    ui::Lazy<ui::ImageView> bgImageView{this};
    ui::Lazy<ui::Label> appIconLabel{this};
    ui::Lazy<ui::Label> writtenLabel{this};
    ui::Lazy<ui::Label> modelLabel{this};
    RootViewModel viewModel;
    std::shared_ptr<OnboardingViewModel> obViewModel;

    bool hasRouted() const { return routed; }

protected:
    void setupViews() override;
    void setupRx() override;

private:
    void route();

    bool routed = false;
};
