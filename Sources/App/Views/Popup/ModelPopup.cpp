/*
 * Shows the model versions of a configuration relay as horizontal, paged cells, with page dots, a
 * "Select" button and a voice sample for the version in view. setupRx binds the backdrop and
 * Select taps to the host's actions, reapplies each catalogue the relay emits, and turns settled
 * scrolls and dot clicks into page changes that switch the sample. The current page is stored only
 * in pageControl; Select, pageDidSettle and the resize handler read it from there. eventFilter
 * keeps each page exactly as wide as the list. updateSoundPreview starts the first sample after
 * showing, and resets to the first page after hiding.
 */
#include "ModelPopup.h"

#include "PopupCard.h"

#include "ModelCell.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/ViewHelpers.h"
#include "Widgets/LayerFocus.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/Screen.h"

#include <QEvent>

namespace {
// The page dots: 8-point dots 10 apart with 8 points on either side.
double pageDotsWidth(int versions) { return 18.0 * versions + 6.0; }
}  // namespace

ModelPopup::ModelPopup(QWidget* parent)
    : ModelPopup(RemoteConfigManagerImpl::shared().modelConfigPublisher, std::make_unique<AudioService>(), parent) {}

ModelPopup::ModelPopup(rx::BehaviorRelay<ModelConfigModel> modelConfigPublisher, std::unique_ptr<AudioService> audioService,
                       QWidget* parent)
    : ui::View(parent), modelConfigPublisher(std::move(modelConfigPublisher)), sampleService(std::move(audioService)) {
    setupViews();
    setupLayout();
    setupRx();
}

void ModelPopup::setupViews() {
    // An 80% opaque black backdrop that also acts as the close button.
    opacityButton->setBackgroundColor(QColor(0, 0, 0, int(0.8 * 255)));
    frameView->setBackgroundColor(AppColor::popupBackground);
    frameView->setCornerRadius(25 * designScale());
    frameView->setClipsToBounds(true);

    ui::FlowLayout flow;
    flow.direction = ui::ScrollDirection::horizontal;
    // The width is a first guess: screen width minus 92, which is the card's 26-point insets on
    // both sides (52) plus the list's 20-point insets (40). eventFilter replaces it with the
    // list's real size on resize.
    flow.itemSize = QSizeF(ui::Screen::shared().width() - 92, 312 * designScale());
    flow.minimumLineSpacing = 0;
    flow.minimumInteritemSpacing = 0;
    modelCollectionView->setFlowLayout(flow);
    // Paging makes each swipe stop on a whole page, which pageDidSettle relies on when it reads
    // the page under the centre.
    modelCollectionView->setPagingEnabled(true);
    modelCollectionView->setBackgroundColor(Qt::transparent);
    registerCell<ModelCell>(modelCollectionView.get());
    modelCollectionView->setDataSource(this);
    // Pages are exactly as wide as the list, whatever width the window gives it.
    modelCollectionView->installEventFilter(this);

    pageControl->setBackgroundColor(AppColor::surface);
    pageControl->setCurrentPageIndicatorColor(AppColor::accent);
    pageControl->setPageIndicatorColor(AppColor::separator);
    pageControl->setCornerRadius(12 * designScale());
    pageControl->setClipsToBounds(true);
    // These dot dimensions are what pageDotsWidth assumes; changing them means changing that
    // formula too.
    pageControl->setDotSize(8, 10);
    pageControl->setCursor(Qt::PointingHandCursor);
    pageControl->setAccessibleName(QStringLiteral("Model pages"));

    selectButton->setTitle(QStringLiteral("Select"));
    selectButton->setTitleFont(appFont(18, FontWeight::bold));
    selectButton->setTitleColor(AppColor::popupBackground);
    selectButton->setBackgroundColor(AppColor::accent);
    selectButton->setCornerRadius(25 * designScale());
    selectButton->setClipsToBounds(true);
}

void ModelPopup::setupLayout() {
    ui::addSubview(this, opacityButton);
    popupcard::closeOnEscape(this, opacityButton);
    ui::holdFocusWhileShown(this, [this] { return selectButton.get(); });
    ui::addSubview(this, frameView);
    ui::addSubview(frameView, modelCollectionView);
    ui::addSubview(frameView, pageControl);
    ui::addSubview(frameView, selectButton);
    selectButton->raise();

    const double s = designScale();
    // backdrop: the whole popup
    ui::layout(opacityButton).edges().equalTo(this);
    // card: 26 fixed points in from either side, centred vertically
    popupcard::layoutCardWidth(this, frameView, 26);
    ui::layout(frameView).centerY().equalTo(this);
    // pages: 20 fixed points in, 40 from the card's top, 312 high
    ui::layout(modelCollectionView).leading().equalTo(frameView).leading().offset(20);
    ui::layout(modelCollectionView).trailing().equalTo(frameView).trailing().offset(-20);
    ui::layout(modelCollectionView).top().equalTo(frameView).top().offset(40 * s);
    ui::layout(modelCollectionView).height().equalTo(312 * s);
    // dots: centred, 20 below the pages, 24 high, 18 × n + 6 wide
    ui::layout(pageControl).centerX().equalTo(frameView);
    ui::layout(pageControl).top().equalTo(modelCollectionView).bottom().offset(20 * s);
    ui::layout(pageControl).height().equalTo(24 * s);
    // A placeholder width of 0; applyCatalogue sets the real width from the version count.
    pageControlWidthConstraint = ui::layout(pageControl).width().equalTo(0);
    // Select: 30 below the dots, 20 in, 40 above the card's bottom, 50 high
    ui::layout(selectButton).top().equalTo(pageControl).bottom().offset(30 * s);
    ui::layout(selectButton).leading().equalTo(frameView).leading().offset(20 * s);
    ui::layout(selectButton).trailing().equalTo(frameView).trailing().offset(-20 * s);
    ui::layout(selectButton).bottom().equalTo(frameView).bottom().offset(-40 * s);
    ui::layout(selectButton).height().equalTo(50 * s);
}

void ModelPopup::setupRx() {
    // The host closes the popup, and the sample is stopped so it does not keep playing behind it.
    ui::throttledTap(opacityButton).observeOn(Schedulers::main()).subscribe(whileAlive(this, [this](const Unit&) {
        if (dismissAction) dismissAction();
        stopSample();
    })).disposedBy(disposeBag);

    ui::throttledTap(selectButton).observeOn(Schedulers::main()).subscribe(whileAlive(this, [this](const Unit&) {
        // The chosen version is read from the relay's current list at the dot's page. An empty or
        // shrunken list makes the page out of range, and the tap is ignored.
        const auto list = versions();
        const int page = pageControl->currentPage();
        if (page < 0 || page >= int(list.size())) return;
        if (selectModelAction) selectModelAction(list[page]);
        stopSample();
    })).disposedBy(disposeBag);

    // Each new catalogue resets the dot count, clamps the page, reloads the pages and resizes the
    // dots.
    modelConfigPublisher.asObservable().observeOn(Schedulers::main()).subscribe(whileAlive(this, [this](const ModelConfigModel& catalogue) {
        applyCatalogue(catalogue);
    })).disposedBy(disposeBag);

    // Only a finished scroll changes the page and the sample; intermediate scroll positions are
    // ignored.
    connect(modelCollectionView, &ui::CollectionView::didEndScrolling, this, [this](int) { pageDidSettle(); });
    // A clicked dot scrolls to its version and plays its sample, as a swipe to it would.
    connect(pageControl, &ui::PageControl::pageSelected, this, [this](int page) {
        const auto list = versions();
        // A dot past the end of the current list is ignored, so no scroll or sample starts for it.
        if (page >= int(list.size())) return;
        stopSample();
        playSample(list[std::size_t(page)]);
        modelCollectionView->scrollToItem({0, page}, true, true);
    });
}

void ModelPopup::applyCatalogue(const ModelConfigModel& catalogue) {
    const int count = int(catalogue.versions.size());
    pageControl->setNumberOfPages(count);
    // A shrunken catalogue keeps the page on its last version (none when empty).
    if (pageControl->currentPage() >= count) pageControl->setCurrentPage(std::max(0, count - 1));
    modelCollectionView->reloadData();
    // With no versions the dot bar collapses to zero width rather than showing an empty 6-point
    // pill.
    pageControlWidthConstraint.setConstant(count > 0 ? pageDotsWidth(count) : 0);
}

// Returns a fresh copy of the relay's current list on every call, so callers never hold a stale
// catalogue.
std::vector<ModelVersionModel> ModelPopup::versions() const { return modelConfigPublisher.value().versions; }

int ModelPopup::numberOfItems(ui::CollectionView&, int) { return int(versions().size()); }

ui::CollectionViewCell* ModelPopup::cellForItem(ui::CollectionView& view, const ui::IndexPath& indexPath) {
    auto* cell = dequeueCell<ModelCell>(&view);
    // If no ModelCell can be dequeued, a blank cell is returned so the list still gets a cell.
    if (!cell) return new ui::CollectionViewCell(view.viewport());
    const auto list = versions();
    // A row outside the current list leaves the cell unconfigured.
    if (indexPath.row >= 0 && indexPath.row < int(list.size())) cell->configure(list[indexPath.row]);
    return cell;
}

void ModelPopup::pageDidSettle() {
    // After paging, the settled page covers the viewport's centre, so the item there is the page
    // in view.
    const QPoint centre = modelCollectionView->viewport()->rect().center();
    const ui::IndexPath shown = modelCollectionView->indexPathAt(centre);
    if (!shown.isValid()) return;
    const auto list = versions();
    if (shown.row >= int(list.size())) return;
    // The sample restarts only when the page actually changed; a swipe that springs back to the
    // same page keeps it playing.
    if (shown.row != pageControl->currentPage()) {
        stopSample();
        playSample(list[shown.row]);
    }
    pageControl->setCurrentPage(shown.row);
}

void ModelPopup::updateSoundPreview(bool shown) {
    if (shown) {
        // The delay lets the popup finish appearing before the first version's sample starts.
        dispatchMainAfter(0.7, this, [this] {
            stopSample();
            const auto list = versions();
            if (!list.empty()) playSample(list.front());
        });
        return;
    }
    dispatchMainAfter(0.5, this, [this] {
        stopSample();
        // The popup returns to the first page without animation while hidden, so it opens on
        // version one next time.
        pageControl->setCurrentPage(0);
        // Scrolling to item 0 of an empty list is skipped.
        if (modelCollectionView->numberOfItems(0) > 0)
            modelCollectionView->scrollToItem({0, 0}, true, false);
    });
}

// The sample is stopped by clearing the service's player.
void ModelPopup::stopSample() { sampleService->setAudioPlayer(nullptr); }

// Samples are looked up by the version's id, with the mp3 extension.
void ModelPopup::playSample(const ModelVersionModel& version) { sampleService->playSound(version.id, "mp3"); }

bool ModelPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == modelCollectionView.get() && event->type() == QEvent::Resize) {
        ui::FlowLayout flow = modelCollectionView->flowLayout();
        const QSizeF page = modelCollectionView->size();
        // An empty size (before first layout) is ignored, and an unchanged size is skipped, so
        // setting the layout does not repeat on every resize.
        if (!page.isEmpty() && flow.itemSize != page) {
            flow.itemSize = page;
            modelCollectionView->setFlowLayout(flow);
            // Once the list has taken its new size, show the recorded page again.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (modelCollectionView->numberOfItems(0) == 0) return;
                    modelCollectionView->scrollToItem({0, pageControl->currentPage()}, true, false);
                },
                Qt::QueuedConnection);
        }
    }
    return ui::View::eventFilter(watched, event);
}
