#include "PopupTestSupport.h"

#include "Views/Components/ViewHelpers.h"
#include "Views/Popup/ModelCell.h"
#include "Views/Popup/ModelPopup.h"

#include "EventLoop.h"

#include <QScrollBar>

#include <gtest/gtest.h>

using namespace popuptest;

namespace {

ModelVersionModel version(const std::string& id, const std::string& type, const std::string& avatar = "") {
    ModelVersionModel v;
    v.id = id;
    v.type = type;
    v.icon = "brain";
    v.bio = "About " + type;
    v.avatar = avatar;
    v.model = ModelInforModel{.id = "m-" + id, .thumb = "", .name = "Model " + type};
    return v;
}

ModelConfigModel catalogue(int count) {
    const std::vector<ModelVersionModel> all = {version("oxu-swift", "Swift"), version("oxu-deep", "Deep"),
                                                version("oxu-wise", "Wise")};
    return ModelConfigModel{"oxu", std::vector<ModelVersionModel>(all.begin(), all.begin() + count)};
}

class ModelPopupTest : public ::testing::Test {
protected:
    VirtualTime time;
    rx::BehaviorRelay<ModelConfigModel> relay{catalogue(3)};
    RecordingAudioService* audio = new RecordingAudioService;
    Stage stage;
    ModelPopup* popup = stage.host(new ModelPopup(relay, std::unique_ptr<AudioService>(audio)));
    int dismissed = 0;
    std::vector<std::string> chosen;

    void SetUp() override {
        popup->dismissAction = [this] { ++dismissed; };
        popup->selectModelAction = [this](const ModelVersionModel& v) { chosen.push_back(v.id); };
        time.advance(0);  // the catalogue arrives on the main scheduler
        stage.settle();
    }
    int page() const { return popup->pageControl->currentPage(); }
    double pageWidth() const { return popup->modelCollectionView->viewport()->width(); }
    // A finger drag across the pages (negative: towards later pages); returns once the list has
    // snapped to a page and reported it.
    void swipe(double pages) {
        QWidget* viewport = popup->modelCollectionView->viewport();
        const QPoint start(viewport->width() / 2, 100);
        const QPoint end = start + QPoint(int(pages * pageWidth()), 0);
        bool settled = false;
        auto c = QObject::connect(popup->modelCollectionView, &ui::CollectionView::didEndScrolling, [&] { settled = true; });
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 4; ++step) QTest::mouseMove(viewport, start + (end - start) * step / 4);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
        EXPECT_TRUE(waitUntil([&] { return settled; }));
        QObject::disconnect(c);
        time.advance(0);
    }
    QString shownName(int row) const {
        auto* cell = qobject_cast<ModelCell*>(popup->modelCollectionView->cellForItem({0, row}));
        return cell ? cell->modelNameLabel->text() : QString();
    }
};

}  // namespace

TEST_F(ModelPopupTest, PagesAndDotsFollowTheCatalogue) {
    struct Case {
        int versions;
        int dotsWidth;
    };
    for (auto [versions, dotsWidth] : {Case{3, 60}, Case{1, 24}, Case{2, 42}, Case{0, 0}}) {
        SCOPED_TRACE(versions);
        relay.accept(catalogue(versions));
        time.advance(0);
        stage.settle();
        EXPECT_EQ(popup->modelCollectionView->numberOfItems(0), versions);
        EXPECT_EQ(popup->pageControl->numberOfPages(), versions);
        EXPECT_EQ(popup->pageControl->width(), dotsWidth);
    }
    // The card is 52 fixed points narrower than the screen and 516 high; a page is as wide as the list.
    EXPECT_EQ(popup->frameView->width(), 393 - 52);
    EXPECT_EQ(popup->frameView->height(), 516);
    EXPECT_EQ(popup->modelCollectionView->flowLayout().itemSize.width(), popup->modelCollectionView->width());
}

TEST_F(ModelPopupTest, SwipingPlaysTheSettledPagesSampleAndSelectTakesThatPage) {
    EXPECT_EQ(shownName(0), QStringLiteral("Swift"));
    swipe(-1);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(shownName(1), QStringLiteral("Deep"));
    EXPECT_EQ(audio->requested, (std::vector<std::string>{"oxu-deep.mp3"}));

    // A drag too short to leave the page snaps back: nothing new plays.
    swipe(0.2);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(audio->requested.size(), 1u);

    tap(popup->selectButton);
    time.advance(0);
    EXPECT_EQ(chosen, (std::vector<std::string>{"oxu-deep"}));
    EXPECT_FALSE(audio->isPlaying());
    EXPECT_EQ(dismissed, 0);
}

TEST_F(ModelPopupTest, AClickedDotShowsItsVersionPlaysItsSampleAndSelectTakesIt) {
    ui::PageControl* dots = popup->pageControl;
    // Three 8-point dots 10 apart across the pill: the third one's centre.
    const QPoint third(dots->width() / 2 + 18, dots->height() / 2);
    bool settled = false;
    auto c = QObject::connect(popup->modelCollectionView, &ui::CollectionView::didEndScrolling, [&] { settled = true; });
    QTest::mouseClick(dots, Qt::LeftButton, {}, third);
    EXPECT_TRUE(waitUntil([&] { return settled; }));
    QObject::disconnect(c);
    time.advance(0);
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(popup->modelCollectionView->contentOffset().x(), 2 * pageWidth());
    EXPECT_EQ(audio->requested, (std::vector<std::string>{"oxu-wise.mp3"}));
    tap(popup->selectButton);
    time.advance(0);
    EXPECT_EQ(chosen, (std::vector<std::string>{"oxu-wise"}));
}

TEST_F(ModelPopupTest, AVersionWithoutPicturesShowsTheDesignedPlaceholder) {
    auto* cell = qobject_cast<ModelCell*>(popup->modelCollectionView->cellForItem({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->modelAvatar->showsPlaceholder());
    EXPECT_TRUE(cell->inforIcon->showsPlaceholder());
    EXPECT_FALSE(cell->modelAvatar->placeholderImageName().isEmpty());
}

TEST_F(ModelPopupTest, SelectDuringASwipeChoosesThePageRecordedBeforeIt) {
    popup->modelCollectionView->setContentOffset(QPointF(2 * pageWidth(), 0), true);  // still moving
    tap(popup->selectButton);
    time.advance(0);
    EXPECT_EQ(chosen, (std::vector<std::string>{"oxu-swift"}));
}

TEST_F(ModelPopupTest, BackdropStopsTheSampleAndOnlyDismisses) {
    popup->updateSoundPreview(true);
    time.advance(0.7);
    ASSERT_TRUE(audio->isPlaying());
    QTest::mouseClick(popup->opacityButton, Qt::LeftButton, {}, QPoint(5, 5));
    time.advance(0);
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(chosen.empty());
    EXPECT_FALSE(audio->isPlaying());
}

TEST_F(ModelPopupTest, PreviewStepsRunOnTheirOwnTimesAndAreNeverCancelled) {
    popup->updateSoundPreview(true);
    time.advance(0.1);
    popup->updateSoundPreview(false);  // hidden again at once: the reset runs at 0.6 s
    time.advance(0.59);
    EXPECT_TRUE(audio->requested.empty());
    time.advance(0.01);  // 0.7 s after showing
    EXPECT_EQ(audio->requested, (std::vector<std::string>{"oxu-swift.mp3"}));
    EXPECT_TRUE(audio->isPlaying());  // the reset came before the sample, so it stopped nothing

    // Hiding after a swipe: 0.5 s later the sample stops and the first page is back.
    swipe(-2);
    ASSERT_EQ(page(), 2);
    popup->updateSoundPreview(false);
    time.advance(0.49);
    EXPECT_TRUE(audio->isPlaying());
    time.advance(0.01);
    EXPECT_FALSE(audio->isPlaying());
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(popup->modelCollectionView->contentOffset().x(), 0);
}

TEST_F(ModelPopupTest, ShrunkenOrEmptyCatalogueNeverReachesPastItsEnd) {
    swipe(-2);
    ASSERT_EQ(page(), 2);
    relay.accept(catalogue(1));
    time.advance(0);
    stage.settle();
    EXPECT_EQ(page(), 0);
    tap(popup->selectButton);
    time.advance(0);
    EXPECT_EQ(chosen, (std::vector<std::string>{"oxu-swift"}));

    relay.accept(catalogue(0));
    time.advance(1);  // past the Select throttle window
    stage.settle();
    tap(popup->selectButton);
    time.advance(0);
    EXPECT_EQ(chosen.size(), 1u);  // nothing to choose
    const auto samples = audio->requested.size();
    popup->updateSoundPreview(true);
    popup->updateSoundPreview(false);
    time.advance(1);
    EXPECT_EQ(audio->requested.size(), samples);  // no first version to play
    EXPECT_EQ(page(), 0);

    // Versions come back: the pages show and Select works again.
    relay.accept(catalogue(2));
    time.advance(1);
    stage.settle();
    EXPECT_EQ(shownName(0), QStringLiteral("Swift"));
    tap(popup->selectButton);
    time.advance(0);
    EXPECT_EQ(chosen.back(), "oxu-swift");
}

TEST(ModelCell, AReusedPageShowsOnlyItsOwnVersionsPictures) {
    // The cache answers when told to, so a late answer for the earlier version can be sent.
    std::vector<std::pair<QString, std::function<void(const ImageCacheLookup&)>>> lookups;
    installImageCacheQuery([&](const QString& key, std::function<void(const ImageCacheLookup&)> done) {
        lookups.emplace_back(key, std::move(done));
    });
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(8, 8, QImage::Format_ARGB32);
    blue.fill(Qt::blue);

    ModelCell cell;
    cell.configure(version("a", "A", "https://img.example/a.png"));
    ASSERT_EQ(lookups.size(), 1u);
    lookups[0].second(ImageCacheLookup{.image = red, .error = std::nullopt});
    EXPECT_EQ(cell.modelAvatar->image().pixelColor(0, 0), QColor(Qt::red));

    // Reused for a version whose avatar is no address: the old picture goes.
    cell.configure(version("b", "B", "not an address"));
    EXPECT_FALSE(cell.modelAvatar->hasImage());

    // Reused while the earlier version's lookup is still out: its late answer is dropped.
    cell.configure(version("c", "C", "https://img.example/c.png"));
    cell.configure(version("d", "D", "https://img.example/d.png"));
    ASSERT_EQ(lookups.size(), 3u);
    lookups[1].second(ImageCacheLookup{.image = red, .error = std::nullopt});
    EXPECT_FALSE(cell.modelAvatar->hasImage());
    lookups[2].second(ImageCacheLookup{.image = blue, .error = std::nullopt});
    EXPECT_EQ(cell.modelAvatar->image().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(cell.modelNameLabel->text(), QStringLiteral("D"));
    EXPECT_EQ(cell.modelIcon->symbol(), QStringLiteral("brain"));

    installImageCacheQuery(nullptr);
}
