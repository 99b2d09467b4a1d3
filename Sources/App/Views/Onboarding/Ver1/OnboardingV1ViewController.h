#pragma once

#include "Bases/BaseViewController.h"
#include "Models/OnboardingItem.h"
#include "OnboardingCollectionView.h"
#include "Services/JsonService.h"
#include "Widgets/Button.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"

#include <optional>
#include <vector>

// The four onboarding pages: a picture each, a two-part title and subtitle over it, and
// "Continue", which moves on a page and, on the fourth, opens the main screen for good.
class OnboardingV1ViewController : public BaseViewController {
    Q_OBJECT
public:
    static constexpr int pageCount = 4;
    // The widest the texts and Continue grow on a wide window, in design points.
    static constexpr double maximumColumnWidth = 480;

    explicit OnboardingV1ViewController(QWidget* parent = nullptr);

    ui::Lazy<ui::Label> titleLabel{this};
    ui::Lazy<ui::Label> subtitleLabel{this};
    OnboardingCollectionView* obCollectionView = nullptr;
    ui::Lazy<ui::Button> continueButton{this};
    ui::Lazy<ui::ImageView> iconContinue{this};
    JsonService jsonService;
    int currentPage = 1;
    std::vector<OnboardingItem> obData;

    void applyOnboardingData(const std::optional<std::vector<OnboardingItem>>& pages);
    void updateTitles(int index);
    void showNextPage();

protected:
    void setupViews() override;
    void setupRx() override;

private:
    // Continue's distance from the bottom follows the window's shape.
    ui::LayoutConstraint continueBottomConstraint;
};
