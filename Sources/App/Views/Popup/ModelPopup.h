#pragma once

#include "Models/ModelConfigModel.h"
#include "Reactive/Rx.h"
#include "Services/AudioService.h"
#include "Widgets/Button.h"
#include "Widgets/CollectionView.h"
#include "Widgets/Layout/LayoutConstraint.h"
#include "Widgets/PageControl.h"
#include "Widgets/View.h"

#include <functional>
#include <memory>

// The model chooser: the configured model versions as swipeable pages, each version's voice
// sample played when the user settles on its page, and "Select" handing the version on the
// current page to the owner. The host adds it hidden over the whole screen, sets the two
// actions, and calls updateSoundPreview(true) right after showing it and (false) right after
// hiding it.
//
// The list shown is always the current catalogue of the relay, read afresh at every use; the
// popup keeps no copy. The current page lives in pageControl. A catalogue that shrinks below
// the current page moves the page to the last version; pages past the end are never used.
class ModelPopup : public ui::View, private ui::CollectionViewDataSource {
    Q_OBJECT
public:
    // The shared configuration manager's catalogue and a sample player of its own.
    explicit ModelPopup(QWidget* parent = nullptr);
    ModelPopup(rx::BehaviorRelay<ModelConfigModel> modelConfigPublisher, std::unique_ptr<AudioService> audioService,
               QWidget* parent = nullptr);

    ui::Lazy<ui::Button> opacityButton{this};
    ui::Lazy<ui::View> frameView{this};
    ui::Lazy<ui::CollectionView> modelCollectionView{frameView.get()};
    ui::Lazy<ui::PageControl> pageControl{frameView.get()};
    ui::Lazy<ui::Button> selectButton{frameView.get()};

    // Set by the host: close the popup / the user chose this version.
    std::function<void()> dismissAction;
    std::function<void(const ModelVersionModel&)> selectModelAction;

    // shown: 0.7 s later the first version's sample plays. Hidden: 0.5 s later the sample stops
    // and the popup returns to the first page. Neither step is cancelled by the other.
    void updateSoundPreview(bool shown);

    AudioService& audioService() const { return *sampleService; }

    virtual void setupViews();
    virtual void setupLayout();
    virtual void setupRx();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int numberOfItems(ui::CollectionView&, int section) override;
    ui::CollectionViewCell* cellForItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;

    std::vector<ModelVersionModel> versions() const;
    void applyCatalogue(const ModelConfigModel& catalogue);
    void pageDidSettle();
    void stopSample();
    void playSample(const ModelVersionModel& version);

    rx::BehaviorRelay<ModelConfigModel> modelConfigPublisher;
    std::unique_ptr<AudioService> sampleService;
    ui::LayoutConstraint pageControlWidthConstraint;
    rx::DisposeBag disposeBag;
};
