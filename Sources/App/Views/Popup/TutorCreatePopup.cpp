/*
 * Builds the card for describing a new tutor: the current model's avatar, a question, a one-line
 * field, and Cancel and Create, with a spinner inside Create. The constructor styles the views,
 * constrains them and then subscribes. The backdrop and Cancel call dismissAction and Create calls
 * createAction, each looked up at tap time. Every emission of the shared view model's model
 * configuration reloads the avatar. The host drives the busy state through setLoading.
 */
#include "TutorCreatePopup.h"

#include "PopupCard.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/ViewHelpers.h"
#include "Views/TabHome/TabHomeViewModel.h"
#include "Widgets/LayerFocus.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <QUrl>

#include <algorithm>

namespace {
// Used by both setupViews and setLoading, so Create's title keeps one style.
ui::AttributedString createTitle(const QString& text) {
    return ui::AttributedString(text, {.font = appFont(18, FontWeight::bold), .color = AppColor::popupBackground,
                                       .underline = false, .kerning = std::nullopt});
}
}  // namespace

TutorCreatePopup::TutorCreatePopup(QWidget* parent) : ui::View(parent), viewModel(TabHomeViewModel::shared()) {
    setupViews();
    setupLayout();
    setupRx();
}

void TutorCreatePopup::setupViews() {
    const double s = designScale();
    opacityButton->setBackgroundColor(QColor(0, 0, 0, int(0.8 * 255)));
    frameView->setBackgroundColor(AppColor::popupBackground);
    frameView->setCornerRadius(25 * s);
    frameView->setClipsToBounds(true);

    // A radius of 60 on a 120-square thumb, both scaled, makes it a circle.
    modelThumb->setCornerRadius(60 * s);
    modelThumb->setClipsToBounds(true);
    modelThumb->setContentMode(ui::ContentMode::aspectFill);

    modelInforLabel->setText(QStringLiteral("What kind of tutor would you like to create? For example, an English "
                                            "teacher, gym coach, or something else?"));
    modelInforLabel->setTextColor(AppColor::primaryText);
    modelInforLabel->setFont(appFont(14, FontWeight::regular));
    modelInforLabel->setNumberOfLines(0);
    modelInforLabel->setAlignment(Qt::AlignCenter);

    inputFrameView->setBackgroundColor(AppColor::surface);
    // 16.5 is half of the box's 33-point height, giving a pill; neither value is multiplied by the
    // scale.
    inputFrameView->setCornerRadius(16.5);
    inputFrameView->setClipsToBounds(true);

    inputTextField->setPlaceholder(QStringLiteral("Describe the tutor here"), AppColor::placeholder);
    inputTextField->setTextColor(AppColor::primaryText);
    inputTextField->setFont(appFont(14, FontWeight::regular));

    cancelButton->setAttributedTitle(ui::AttributedString(
        QStringLiteral("Cancel"), {.font = appFont(18, FontWeight::bold), .color = AppColor::primaryText,
                                   .underline = false, .kerning = std::nullopt}));
    cancelButton->setBackgroundColor(AppColor::surface);
    cancelButton->setCornerRadius(25 * s);
    cancelButton->setClipsToBounds(true);

    createButton->setAttributedTitle(createTitle(QStringLiteral("Create")));
    createButton->setBackgroundColor(AppColor::accent);
    createButton->setCornerRadius(25 * s);
    createButton->setClipsToBounds(true);

    loadingView->setColor(AppColor::popupBackground);
    loadingView->setPadding(0);
    loadingView->setHidesWhenStopped(true);
    // The spinner is set not to handle input, as it lies over Create.
    loadingView->setUserInteractionEnabled(false);
}

void TutorCreatePopup::setupLayout() {
    ui::addSubview(this, opacityButton);
    ui::addSubview(this, frameView);
    ui::addSubview(frameView, modelThumb);
    ui::addSubview(frameView, modelInforLabel);
    ui::addSubview(frameView, inputFrameView);
    ui::addSubview(inputFrameView, inputTextField);
    ui::addSubview(frameView, cancelButton);
    ui::addSubview(frameView, createButton);
    // The spinner is a child of Create, so it is centred inside it and drawn over it.
    ui::addSubview(createButton, loadingView);
    popupcard::closeOnEscape(this, opacityButton);

    const double s = designScale();
    using ui::layout;
    // backdrop: the whole popup
    layout(opacityButton).edges().equalTo(this);
    // card: 26 in from either side (never wider than a popup card), 120 below the top (higher
    // when a short window would cut its buttons off), as high as its content
    popupcard::layoutCardWidth(this, frameView, 26 * s);
    // The low priority lets the bottom limit below win. At a scale of 1, a 400-high card in a
    // 480-high window may end no lower than 464, so its top moves from 120 up to 64.
    layout(frameView).top().equalTo(this).top().offset(120 * s).priority(ui::LayoutPriority::defaultLow);
    layout(frameView).bottom().lessThanOrEqualTo(this).bottom().offset(-16 * s);
    // thumb: centred, 40 below the card's top, 120 x 120
    layout(modelThumb).centerX().equalTo(frameView);
    layout(modelThumb).top().equalTo(frameView).top().offset(40 * s);
    layout(modelThumb).size().equalTo(QSizeF(120 * s, 120 * s));
    // question: 20 in, 20 below the thumb
    layout(modelInforLabel).horizontalEdges().equalTo(frameView).inset(20 * s);
    layout(modelInforLabel).top().equalTo(modelThumb).bottom().offset(20 * s);
    // input box: 20 in, 30 below the question, 33 points high
    layout(inputFrameView).horizontalEdges().equalTo(frameView).inset(20 * s);
    layout(inputFrameView).top().equalTo(modelInforLabel).bottom().offset(30 * s);
    layout(inputFrameView).height().equalTo(33);
    // text field: 16 in, centred
    layout(inputTextField).horizontalEdges().equalTo(inputFrameView).inset(16 * s);
    layout(inputTextField).centerY().equalTo(inputFrameView);
    // Cancel: 30 below the box, 20 in, 40 above the card's bottom, 50 high, 0.423 of the card
    layout(cancelButton).top().equalTo(inputFrameView).bottom().offset(30 * s);
    layout(cancelButton).leading().equalTo(frameView).leading().offset(20 * s);
    // This closes the card's height: at a scale of 1 it is 363 points of gaps and fixed heights,
    // plus the question's height.
    layout(cancelButton).bottom().equalTo(frameView).bottom().offset(-40 * s);
    layout(cancelButton).height().equalTo(50 * s);
    // Both buttons take 0.423 of the card's width. With 20 in on each side, the gap between them
    // is 0.154 of the width less 40, about 6 points for a 300-wide card.
    layout(cancelButton).width().equalTo(frameView).width().multipliedBy(0.423);
    // Create: 20 in from the right, level with Cancel, the same size
    layout(createButton).trailing().equalTo(frameView).trailing().offset(-20 * s);
    layout(createButton).centerY().equalTo(cancelButton);
    layout(createButton).height().equalTo(50 * s);
    layout(createButton).width().equalTo(frameView).width().multipliedBy(0.423);
    // spinner: centred in Create, 30 x 30
    layout(loadingView).center().equalTo(createButton);
    layout(loadingView).size().equalTo(QSizeF(30 * s, 30 * s));
}

void TutorCreatePopup::setupRx() {
    // One subscriber serves both the backdrop and Cancel, so they always do the same thing.
    auto dismiss = whileAlive(this, [this](const Unit&) {
        if (dismissAction) dismissAction();
    });
    ui::throttledTap(opacityButton).observeOn(Schedulers::main()).subscribe(dismiss).disposedBy(disposeBag);
    ui::throttledTap(cancelButton).observeOn(Schedulers::main()).subscribe(dismiss).disposedBy(disposeBag);
    popupcard::confirmOnReturn(inputTextField, createButton);
    ui::holdFocusWhileShown(this, [this] { return inputTextField.get(); });
    ui::throttledTap(createButton)
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const Unit&) {
            if (createAction) createAction();
        }))
        .disposedBy(disposeBag);
    // The emitted value is ignored, because showModelAvatar reads the publisher's current value
    // itself.
    viewModel->remoteManager.modelConfigPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const ModelConfigModel&) {
            showModelAvatar();
        }))
        .disposedBy(disposeBag);
}

void TutorCreatePopup::showModelAvatar() {
    // With no current model version set, the thumb keeps whatever it shows.
    if (!currentModelVersion) return;
    const auto& versions = viewModel->remoteManager.modelConfigPublisher.value().versions;
    const std::string id = currentModelVersion->id;
    // The first version whose id matches is used; no match leaves the thumb unchanged.
    auto version = std::find_if(versions.begin(), versions.end(), [&](const ModelVersionModel& v) { return v.id == id; });
    if (version == versions.end()) return;
    const QString address = QString::fromStdString(version->avatar);
    const QUrl url(address, QUrl::StrictMode);
    // An address must be non-empty, valid under strict parsing, and carry a scheme. A relative
    // one, such as a bare file name, parses but has no scheme and is skipped.
    if (address.isEmpty() || !url.isValid() || url.scheme().isEmpty()) return;
    // The lookup's result goes to showCachedOrDownloadedImage together with both the address and
    // the parsed URL.
    lookUpCachedImage(address, this, [this, address, url](const ImageCacheLookup& lookup) {
        showCachedOrDownloadedImage(lookup, modelThumb, address, url);
    });
}

void TutorCreatePopup::setLoading(bool isLoading) {
    if (isLoading) loadingView->startAnimating();
    else loadingView->stopAnimating();
    // While loading, the title is emptied so only the spinner shows in Create. setLoading(false)
    // stops the spinner, which hides itself, and puts "Create" back.
    createButton->setAttributedTitle(createTitle(isLoading ? QString() : QStringLiteral("Create")));
    // The corner radius, clipping and accent fill are set again on every call, matching
    // setupViews.
    createButton->setCornerRadius(25 * designScale());
    createButton->setClipsToBounds(true);
    createButton->setBackgroundColor(AppColor::accent);
}
