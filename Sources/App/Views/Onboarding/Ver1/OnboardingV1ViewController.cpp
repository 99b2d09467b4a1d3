/*
 * Runs the four onboarding pages. The texts for each page come from the fixed table below and the
 * pictures from the items the JSON service loads; the carousel gets its item count and cell setup
 * through closures that read obData. setupViews builds and lays out the views and starts the load,
 * and when it arrives applyOnboardingData fills obData, shows page one's texts and rebuilds the
 * carousel. Each Continue tap scrolls, advances currentPage and swaps the texts, and the tap on
 * the last page opens the main screen.
 */
#include "OnboardingV1ViewController.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Views/Popup/NotificationPopupType.h"
#include "Widgets/Layout/ConstraintLayout.h"

namespace {
// Holds the texts and tint for one page; the title and the subtitle are each two runs drawn in
// different weights.
struct PageTexts {
    QString title1, title2;      // regular, bold
    QString subtitle1, subtitle2;
    // True means subtitle1 is bold and subtitle2 regular; false means the reverse.
    bool subtitleBoldFirst;
    QColor tint;  // the wash at the top of the page
};

// The table is sized by pageCount, so a fifth entry would fail to compile.
const PageTexts pages[OnboardingV1ViewController::pageCount] = {
    {QStringLiteral("Introducing "), QStringLiteral("OXU"), QStringLiteral("Personal AI "), QStringLiteral("in Your Pocket"), true, QColor(0xF6, 0xE4, 0xD6)},
    {QStringLiteral("Boost "), QStringLiteral("Productivity"), QStringLiteral("Custom your "), QStringLiteral("Daily Tasks"), false, QColor(0xE3, 0xED, 0xE6)},
    {QStringLiteral("Unleash "), QStringLiteral("Creativity"), QStringLiteral("Turn text "), QStringLiteral("Into Image"), false, QColor(0xF7, 0xE7, 0xC8)},
    {QStringLiteral("Upload & Ask "), QStringLiteral("Vision"), QStringLiteral("Ask anything in "), QStringLiteral("Image"), false, QColor(0xE5, 0xE4, 0xF1)},
};

// Returns one text run in the primary text colour at the given size and weight.
ui::TextAttributes runAttributes(int size, FontWeight weight) {
    ui::TextAttributes attributes;
    attributes.font = appFont(size, weight);
    attributes.color = AppColor::primaryText;
    return attributes;
}
}  // namespace

OnboardingV1ViewController::OnboardingV1ViewController(QWidget* parent) : BaseViewController(parent) {}

void OnboardingV1ViewController::setupViews() {
    BaseViewController::setupViews();
    const double s = designScale();
    titleLabel->setTextColor(AppColor::primaryText);
    titleLabel->setNumberOfLines(0);
    subtitleLabel->setTextColor(AppColor::primaryText);
    subtitleLabel->setNumberOfLines(0);

    obCollectionView = new OnboardingCollectionView(this);
    obCollectionView->setGeometry(rect());
    obCollectionView->setBackgroundColor(Qt::transparent);
    // This is read on each reloadData, so the carousel shows as many pages as the loaded data
    // holds, not pageCount.
    obCollectionView->numberOfItems = [this] { return int(obData.size()); };
    obCollectionView->configureCell = [this](OnboardingCell* cell, int item) {
        // obData[item] is not bounds-checked here; item comes from reloadData, which only counts
        // up to numberOfItems, that is obData's size.
        cell->thumbImageView->setImageNamed(QString::fromStdString(obData[std::size_t(item)].thumb));
        // An item past the fixed table gets the plain screen colour, so its wash disappears.
        cell->setTint(item < pageCount ? pages[item].tint : AppColor::screenBackground);
    };

    ui::TextAttributes buttonTitle;
    buttonTitle.font = appFont(20, FontWeight::bold);
    buttonTitle.color = AppColor::popupBackground;
    continueButton->setAttributedTitle(ui::AttributedString(QStringLiteral("Continue"), buttonTitle));
    continueButton->setBackgroundColor(AppColor::accent);
    continueButton->setCornerRadius(15 * s);
    continueButton->setClipsToBounds(true);

    iconContinue->setSymbol(QStringLiteral("chevron.right.2"), 20, ui::SymbolWeight::bold);
    iconContinue->setTintColor(AppColor::popupBackground);
    iconContinue->setContentMode(ui::ContentMode::aspectFit);
    // The chevron only decorates Continue and does not take clicks itself.
    iconContinue->setUserInteractionEnabled(false);

    for (QWidget* view : std::initializer_list<QWidget*>{obCollectionView, titleLabel, subtitleLabel, continueButton, iconContinue})
        ui::addSubview(this, view);

    ui::layout(obCollectionView).edges().equalTo(this);
    // The texts line up with Continue, which is 25 in from the sides up to a column's width.
    ui::layout(titleLabel).leading().equalTo(continueButton).leading();
    ui::layout(titleLabel).trailing().lessThanOrEqualTo(continueButton).trailing();
    ui::layout(titleLabel).bottom().equalTo(subtitleLabel).top().offset(-10 * s);
    ui::layout(subtitleLabel).horizontalEdges().equalTo(continueButton);
    ui::layout(subtitleLabel).bottom().equalTo(continueButton).top().offset(-30 * s);
    ui::layout(continueButton).horizontalEdges().equalTo(this).inset(25 * s).priority(ui::LayoutPriority::required - 1);
    // The cap is scaled by s: at s = 1 in a 1000-wide window the button is 480 wide and centred,
    // instead of 950.
    ui::layout(continueButton).width().lessThanOrEqualTo(maximumColumnWidth * s);
    ui::layout(continueButton).centerX().equalTo(this);
    // The bottom layout margin of a desktop window is its edge plus the standard 8 points.
    // It is 26 above that margin on a tall window, else 20, also after a resize changes the shape.
    continueBottomConstraint = ui::layout(continueButton).bottom().equalTo(this).bottom();
    tallScreenPublisher()
        .subscribe(whileAlive(this, [this, s](bool tall) { continueBottomConstraint.setConstant(-((tall ? 26 : 20) + 8) * s); }))
        .disposedBy(disposeBag);
    ui::layout(continueButton).height().equalTo(60 * s);
    ui::layout(iconContinue).centerY().equalTo(continueButton);
    ui::layout(iconContinue).trailing().equalTo(continueButton).trailing().offset(-20 * s);
    ui::layout(iconContinue).width().equalTo(25 * s);
    ui::layout(iconContinue).height().equalTo(24 * s);

    jsonService.loadOnboarding(whileAlive(this, [this](std::optional<std::vector<OnboardingItem>> loaded) {
        applyOnboardingData(loaded);
    }));
}

void OnboardingV1ViewController::applyOnboardingData(const std::optional<std::vector<OnboardingItem>>& loaded) {
    // A failed load (nullopt) leaves obData empty, the texts unset and the carousel without pages.
    if (!loaded) return;
    obData = *loaded;
    // Index 0 holds page one's texts; currentPage stays 1, because it counts pages from 1.
    updateTitles(0);
    // The rebuild runs after obData is set, so numberOfItems and configureCell read the new data.
    obCollectionView->reloadData();
}

void OnboardingV1ViewController::updateTitles(int index) {
    // An index outside the fixed table leaves the texts as they are.
    if (index < 0 || index >= pageCount) return;
    const PageTexts& page = pages[index];
    ui::AttributedString title(page.title1, runAttributes(32, FontWeight::regular));
    title.append(page.title2, runAttributes(32, FontWeight::bold));
    titleLabel->setAttributedText(title);
    ui::AttributedString subtitle(page.subtitle1,
                                  runAttributes(24, page.subtitleBoldFirst ? FontWeight::bold : FontWeight::regular));
    subtitle.append(page.subtitle2, runAttributes(24, page.subtitleBoldFirst ? FontWeight::regular : FontWeight::bold));
    subtitleLabel->setAttributedText(subtitle);
}

void OnboardingV1ViewController::setupRx() {
    BaseViewController::setupRx();
    // Every tap counts: no throttle here.
    continueButton->tap()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const Unit&) {
            showNextPage();
        }))
        .disposedBy(disposeBag);
}

void OnboardingV1ViewController::showNextPage() {
    // currentPage counts from 1, so for pages 1 to 3 it is also the 0-based index of the next
    // item. From 1: scroll to item 1, currentPage becomes 2, texts of pages[1]. From 3: item 3,
    // currentPage 4, texts of pages[3]. At 4 the next tap opens the main screen.
    if (currentPage >= 1 && currentPage < pageCount) {
        // Short or missing page data: only pages that exist are scrolled to; the texts and the
        // page count still move on, so the last Continue always reaches the main screen.
        obCollectionView->scrollToItem(currentPage, true);
        ++currentPage;
        updateTitles(currentPage - 1);
    } else if (currentPage == pageCount) {
        // Any currentPage outside 1 to 4 makes a tap do nothing.
        goToMain(true);
    }
}
