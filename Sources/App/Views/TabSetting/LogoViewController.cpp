#include "LogoViewController.h"

#include "LogoCell.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Services/AppIconChoice.h"
#include "Services/UserDefaultService.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/ViewHelpers.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/NavigationController.h"
#include "Widgets/Screen.h"

#include <algorithm>

LogoViewController::LogoViewController(QWidget* parent)
    : BaseViewController(parent), appIconUseList(AppIconChoice::names()) {}

void LogoViewController::setupViews() {
    BaseViewController::setupViews();
    headerView->titleLabel->setText(QStringLiteral("App Icon"));
    headerView->actionButton->hide();

    iconAppCollectionView = new ui::CollectionView(this);
    const double side = previewSide();
    ui::FlowLayout flow;
    flow.direction = ui::ScrollDirection::vertical;
    flow.minimumLineSpacing = previewSpacing;
    flow.minimumInteritemSpacing = previewSpacing;
    flow.itemSize = QSizeF(side, side);
    flow.sectionInset = QMarginsF(0, 20, 0, 20);
    iconAppCollectionView->setFlowLayout(flow);
    registerCell<LogoCell>(iconAppCollectionView);
    iconAppCollectionView->setDataSource(this);
    iconAppCollectionView->setBackgroundColor(Qt::transparent);
    iconAppCollectionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    iconAppCollectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    ui::addSubview(this, headerView);
    ui::addSubview(this, iconAppCollectionView);
    ui::addSubview(this, selectButton);
    setupLayout();
}

double LogoViewController::previewSide() {
    // Three to a row across the window, as on the design's screen; a wider window keeps the
    // size the widest design scale gives rather than growing the previews without bound.
    const double width = std::min(ui::Screen::shared().width(), ui::Screen::designWidth * maximumDesignScale);
    return (width - 63) / 3;
}

void LogoViewController::setupLayout() {
    const double s = designScale();
    using ui::layout;
    // headerView: leading and trailing on the screen, top on its top margin; its height is the
    // header's own (its back button and line need 51)
    layout(headerView).horizontalEdges().equalTo(this);
    layout(headerView).top().equalTo(this).offset(8 * s);
    // iconAppCollectionView: 16 points in from both sides, under the header, 13 above Select; in a
    // window wider than the design the sides give way to a centred grid three previews wide
    layout(iconAppCollectionView).horizontalEdges().equalTo(this).inset(16).priority(ui::LayoutPriority::required - 1);
    layout(iconAppCollectionView).width().lessThanOrEqualTo(3 * previewSide() + 2 * previewSpacing);
    layout(iconAppCollectionView).centerX().equalTo(this);
    layout(iconAppCollectionView).top().equalTo(headerView).bottom();
    layout(iconAppCollectionView).bottom().equalTo(selectButton).top().offset(-13 * s);
    // selectButton: 40 above the bottom, centred, 200 x 60
    layout(selectButton).bottom().equalTo(this).offset(-40 * s);
    layout(selectButton).centerX().equalTo(this);
    layout(selectButton).size().equalTo(QSizeF(200 * s, 60 * s));
}

void LogoViewController::setupRx() {
    BaseViewController::setupRx();
    headerView->backButton->tap()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const Unit&) {
            if (auto* navigation = navigationController()) navigation->popViewController(true);
        }))
        .disposedBy(disposeBag);
    selectButton->tap()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const Unit&) {
            applyPickedIcon();
        }))
        .disposedBy(disposeBag);
}

void LogoViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    showInterstitialAd();
    if (auto* navigation = navigationController()) navigation->setInteractivePopGestureEnabled(true);
    // Later appearances (after an ad, say) keep the user's pick.
    if (firstLoad) {
        firstLoad = false;
        selectStoredIcon();
    }
}

void LogoViewController::selectStoredIcon() {
    const std::string stored = userDefault.iconAppPicked();
    const auto found = std::find(appIconUseList.begin(), appIconUseList.end(), stored);
    const int index = found == appIconUseList.end() ? 0 : int(found - appIconUseList.begin());
    const ui::IndexPath path{0, index};
    iconAppCollectionView->selectItem(path);
    iconAppCollectionView->scrollToItem(path, true, false);
    picked = appIconUseList[size_t(index)];
}

void LogoViewController::applyPickedIcon() { AppIconChoice::choose(picked, userDefault); }

int LogoViewController::numberOfItems(ui::CollectionView&, int) { return int(appIconShowList.size()); }

ui::CollectionViewCell* LogoViewController::cellForItem(ui::CollectionView& view, const ui::IndexPath& indexPath) {
    auto* cell = dequeueCell<LogoCell>(&view);
    Q_ASSERT(cell);
    Q_ASSERT(indexPath.row >= 0 && size_t(indexPath.row) < appIconShowList.size());
    cell->iconApp->setImageNamed(QString::fromStdString(appIconShowList[size_t(indexPath.row)]));
    // The preview is only a picture: a screen reader names it by its place.
    cell->setAccessibleName(QStringLiteral("App icon %1").arg(indexPath.row + 1));
    return cell;
}

void LogoViewController::didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || size_t(indexPath.row) >= appIconUseList.size()) return;
    picked = appIconUseList[size_t(indexPath.row)];
}
