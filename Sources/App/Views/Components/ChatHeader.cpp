/*
 * Builds the conversation's top bar and ties it to the shared voice setting. The constructor
 * styles the controls, places them and then subscribes. Back and menu taps go to the owner's
 * callbacks, and a speaker tap flips the mute flag through the manager. The tap never changes the
 * speaker symbol itself: the symbol is redrawn only when the manager's voice config publisher
 * emits, so every header bound to the same manager shows the same state. The manager is held by
 * reference and must outlive the header.
 */
#include "ChatHeader.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

namespace {

void styleSymbolButton(ui::Button* button, const QString& symbol) {
    button->setSymbol(symbol, 20, ui::SymbolWeight::medium);
    button->setTintColor(AppColor::primaryText);
    button->setBackgroundColor(Qt::transparent);
    button->setCornerRadius(0);
}

}  // namespace

// Delegates to the main constructor with the process-wide manager, so every header built this way
// shares one voice setting.
ChatHeader::ChatHeader(QWidget* parent) : ChatHeader(ModelManagerImpl::shared(), parent) {}

ChatHeader::ChatHeader(ModelManagerImpl& manager, QWidget* parent) : ui::View(parent), manager(manager) {
    // The order matters: layout places the views styled here, and the subscriptions come last so
    // that the first config the publisher delivers restyles a button that is already in place.
    setupViews();
    setupLayout();
    setupRx();
}

void ChatHeader::setupViews() {
    // What the icon-only controls are called, for screen readers and for finding them by name.
    backButton->setAccessibleName(QStringLiteral("Back"));
    speakerButton->setAccessibleName(QStringLiteral("Read aloud"));
    actionButton->setAccessibleName(QStringLiteral("More"));
    titleLabel->setTextColor(AppColor::primaryText);
    titleLabel->setFont(appFont(16, FontWeight::bold));
    titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    styleSymbolButton(backButton, QStringLiteral("chevron.left"));
    styleSymbolButton(speakerButton, QStringLiteral("speaker.wave.2"));
    styleSymbolButton(actionButton, QStringLiteral("ellipsis"));
    bottomLineView->setBackgroundColor(AppColor::line);
}

void ChatHeader::setupLayout() {
    // Every length below is multiplied by s. In a 314.4-wide window s is 0.8, so the back button
    // becomes 24 × 24.
    const double s = designScale();
    ui::addSubview(this, backButton);
    ui::addSubview(this, titleLabel);
    ui::addSubview(this, speakerButton);
    ui::addSubview(this, actionButton);
    ui::addSubview(this, bottomLineView);

    // back: leading inset 10; centred; 30 × 30
    ui::layout(backButton).leading().equalTo(this).inset(10 * s);
    ui::layout(backButton).centerY().equalTo(this);
    ui::layout(backButton).size().equalTo(QSizeF(30 * s, 30 * s));
    // title: from 10 before back's trailing edge to 10 past the speaker's leading edge; centred
    ui::layout(titleLabel).leading().equalTo(backButton).trailing().offset(-10 * s);
    ui::layout(titleLabel).trailing().equalTo(speakerButton).leading().offset(10 * s);
    ui::layout(titleLabel).centerY().equalTo(this);
    // speaker: 10 past the menu's leading edge; centred; 40 × 40
    ui::layout(speakerButton).trailing().equalTo(actionButton).leading().offset(10 * s);
    ui::layout(speakerButton).centerY().equalTo(this);
    ui::layout(speakerButton).size().equalTo(QSizeF(40 * s, 40 * s));
    // menu: trailing inset 10; centred; 40 × 40
    ui::layout(actionButton).trailing().equalTo(this).inset(10 * s);
    ui::layout(actionButton).centerY().equalTo(this);
    ui::layout(actionButton).size().equalTo(QSizeF(40 * s, 40 * s));
    // line: full width at the bottom; 1 high
    ui::layout(bottomLineView).horizontalEdges().equalTo(this);
    ui::layout(bottomLineView).bottom().equalTo(this).bottom();
    ui::layout(bottomLineView).height().equalTo(1 * s);
}

void ChatHeader::setupRx() {
    ui::throttledTap(backButton)
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](Unit) {
            // The callbacks are optional. Calling an empty std::function would throw, so while one
            // is unset its tap does nothing.
            if (backAction) backAction();
        }))
        .disposedBy(disposeBag);
    ui::throttledTap(actionButton)
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](Unit) {
            if (actionAction) actionAction();
        }))
        .disposedBy(disposeBag);
    ui::throttledTap(speakerButton)
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](Unit) {
            // This only writes the setting; the icon follows when the subscription below reports
            // the new value.
            toggleMute();
        }))
        .disposedBy(disposeBag);
    manager.voiceConfigPublisher.asObservable()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const VoiceConfigModel& config) {
            showSpeakerSymbol(config.isMute);
        }))
        .disposedBy(disposeBag);
}

void ChatHeader::toggleMute() {
    // Starts from the stored config rather than the last published one and changes only isMute, so
    // a false flag is saved as true with the voice left as it was.
    VoiceConfigModel config = manager.userDefault.voiceConfig();
    config.isMute = !config.isMute;
    manager.setVoiceConfig(config);
}

void ChatHeader::showSpeakerSymbol(bool muted) {
    // Reapplies the whole symbol style, so the tint, background and radius are reset along with
    // the symbol.
    styleSymbolButton(speakerButton, muted ? QStringLiteral("speaker.slash") : QStringLiteral("speaker.wave.2"));
}

QSize ChatHeader::sizeHint() const {
    const double s = designScale();
    // The 393 × 50 design size, scaled and rounded: at s = 1.1 it is 432 × 55.
    return QSize(int(std::round(393 * s)), int(std::round(50 * s)));
}
