/*
 * Builds a settings section of three rounded rows: a voice row whose button shows the current
 * voice's display name, a haptic-feedback row with a switch, and a button to change the app icon.
 * Taps and switch changes are forwarded to the optional callbacks pickVoiceAction,
 * isOnHapticAction and changeIconActon, each called only when set. The voice name follows the
 * shared model manager's voice configuration, and the switch's scale follows the window's shape.
 * Every subscription is wrapped in whileAlive and held by the view's disposeBag.
 */
#include "AppView.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"
#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Views/Popup/NotificationPopupType.h"
#include "Widgets/Layout/ConstraintLayout.h"

#include <initializer_list>

AppView::AppView(QWidget* parent) : ui::View(parent) {
    setupViews();
    setupLayout();
    setupRx();
}

// Maps a voice id to the name shown on the voice button; an unknown id gives nullopt, and the
// subscriber then keeps the label's current text.
std::optional<QString> AppView::voiceDisplayName(const std::string& voiceID) {
    if (voiceID == "alloy") return QStringLiteral("Oxu 1");
    if (voiceID == "echo") return QStringLiteral("Oxu 2");
    if (voiceID == "nova") return QStringLiteral("Oxu 3");
    if (voiceID == "onyx") return QStringLiteral("Oxu 4");
    return std::nullopt;
}

void AppView::setupViews() {
    const double s = designScale();
    // Both rows get the same surface fill and 15-unit rounded corners, and clipping keeps their
    // children inside the rounded shape.
    for (ui::View* row : {voiceView.get(), hapticView.get()}) {
        row->setBackgroundColor(AppColor::surface);
        row->setCornerRadius(15 * s);
        row->setClipsToBounds(true);
    }
    logoButton->setBackgroundColor(AppColor::surface);
    // The highlighted background gives the icon button visible feedback while it is pressed.
    logoButton->setBackgroundColor(AppColor::separator, ui::ControlState::highlighted);
    logoButton->setCornerRadius(15 * s);
    logoButton->setClipsToBounds(true);

    voiceIcon->setSymbol(QStringLiteral("waveform"), 16, ui::SymbolWeight::medium);
    voiceIcon->setTintColor(AppColor::primaryText);
    arrowIcon->setSymbol(QStringLiteral("chevron.down"), 14, ui::SymbolWeight::medium);
    arrowIcon->setTintColor(AppColor::placeholder);
    hapticIcon->setSymbol(QStringLiteral("iphone.gen3.radiowaves.left.and.right"), 16, ui::SymbolWeight::medium);
    hapticIcon->setTintColor(AppColor::primaryText);
    logoIcon->setSymbol(QStringLiteral("star.fill"), 20, ui::SymbolWeight::regular);
    logoIcon->setTintColor(AppColor::primaryText);
    // Icons keep their aspect ratio and ignore input, so a tap on an icon inside a button reaches
    // that button.
    for (ui::ImageView* icon : {voiceIcon.get(), arrowIcon.get(), hapticIcon.get(), logoIcon.get()}) {
        icon->setContentMode(ui::ContentMode::aspectFit);
        icon->setUserInteractionEnabled(false);
    }

    // Every label gets the same colour, design size 14 and no input, and the icon label is
    // enlarged to 15 after the loop; "Oxu 1" stays shown until a voice configuration with a known
    // id arrives.
    const std::pair<ui::Label*, const char*> labels[] = {
        {voiceLabel, "Voice"}, {voiceNameLabel, "Oxu 1"}, {hapticLabel, " Haptic Feedback"}, {changeIconLabel, "Change app icon"}};
    for (auto [label, text] : labels) {
        label->setText(QString::fromUtf8(text));
        label->setTextColor(AppColor::primaryText);
        label->setFont(appFont(14, FontWeight::regular));
        label->setUserInteractionEnabled(false);
    }
    changeIconLabel->setFont(appFont(15, FontWeight::regular));

    pickVoiceButton->setBackgroundColor(AppColor::separator);
    pickVoiceButton->setCornerRadius(20 * s);
    pickVoiceButton->setClipsToBounds(true);

    hapticToggle->setThumbTintColor(AppColor::popupBackground);
    hapticToggle->setOnTintColor(AppColor::primaryText);
    // What a screen reader names the switch by (its row's label starts with a space).
    hapticToggle->setAccessibleName(QStringLiteral("Haptic Feedback"));
}

void AppView::setupLayout() {
    ui::addSubview(this, voiceView);
    ui::addSubview(this, hapticView);
    ui::addSubview(this, logoButton);
    ui::addSubview(voiceView, voiceIcon);
    ui::addSubview(voiceView, voiceLabel);
    ui::addSubview(voiceView, pickVoiceButton);
    ui::addSubview(pickVoiceButton, voiceNameLabel);
    ui::addSubview(pickVoiceButton, arrowIcon);
    ui::addSubview(hapticView, hapticIcon);
    ui::addSubview(hapticView, hapticLabel);
    ui::addSubview(hapticView, hapticToggle);
    ui::addSubview(logoButton, logoIcon);
    ui::addSubview(logoButton, changeIconLabel);

    const double s = designScale();
    using ui::layout;
    // voiceView: top of the section, full width, 60 high
    layout(voiceView).top().equalTo(this);
    layout(voiceView).horizontalEdges().equalTo(this);
    layout(voiceView).height().equalTo(60 * s);
    layout(voiceIcon).leading().equalTo(voiceView).offset(10 * s);
    layout(voiceIcon).centerY().equalTo(voiceView);
    layout(voiceLabel).leading().equalTo(voiceView).offset(43 * s);
    layout(voiceLabel).centerY().equalTo(voiceView);
    // pickVoiceButton: trailing 10, centred, 40 high, as wide as its contents
    layout(pickVoiceButton).trailing().equalTo(voiceView).offset(-10 * s);
    layout(pickVoiceButton).centerY().equalTo(voiceView);
    layout(pickVoiceButton).height().equalTo(40 * s);
    layout(voiceNameLabel).leading().equalTo(pickVoiceButton).offset(10 * s);
    layout(voiceNameLabel).centerY().equalTo(pickVoiceButton);
    layout(arrowIcon).leading().equalTo(voiceNameLabel).trailing().offset(10 * s);
    layout(arrowIcon).trailing().equalTo(pickVoiceButton).offset(-10 * s);
    layout(arrowIcon).centerY().equalTo(pickVoiceButton);
    // hapticView: 10 below the voice row, full width, 60 high
    layout(hapticView).top().equalTo(voiceView).bottom().offset(10 * s);
    layout(hapticView).horizontalEdges().equalTo(this);
    layout(hapticView).height().equalTo(60 * s);
    layout(hapticIcon).leading().equalTo(hapticView).offset(10 * s);
    layout(hapticIcon).centerY().equalTo(hapticView);
    layout(hapticLabel).leading().equalTo(hapticView).offset(43 * s);
    layout(hapticLabel).centerY().equalTo(hapticView);
    layout(hapticToggle).trailing().equalTo(hapticView).offset(-10 * s);
    layout(hapticToggle).centerY().equalTo(hapticView);
    // logoButton: 10 below the haptic row, full width, on the section's bottom, 60 high
    layout(logoButton).top().equalTo(hapticView).bottom().offset(10 * s);
    layout(logoButton).horizontalEdges().equalTo(this);
    // The bottom pin, with three 60-high rows and two 10 gaps, gives the section a height of 3 ×
    // 60 + 2 × 10 = 200 design units, times designScale.
    layout(logoButton).bottom().equalTo(this);
    layout(logoButton).height().equalTo(60 * s);
    layout(logoIcon).leading().equalTo(logoButton).offset(10 * s);
    layout(logoIcon).centerY().equalTo(logoButton);
    layout(changeIconLabel).leading().equalTo(logoButton).offset(43 * s);
    layout(changeIconLabel).centerY().equalTo(logoButton);
}

void AppView::setupRx() {
    // The action is read when the tap arrives on the main thread, so a callback set after setup
    // still runs.
    pickVoiceButton->tap()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const Unit&) {
            if (pickVoiceAction) pickVoiceAction();
        }))
        .disposedBy(disposeBag);
    // Forwards each change with the switch's new state; nothing here stores it.
    hapticToggle->valueChanged()
        .subscribe(whileAlive(this, [this](bool on) {
            if (isOnHapticAction) isOnHapticAction(on);
        }))
        .disposedBy(disposeBag);
    // The switch's size follows the window's shape, also when the window is resized.
    tallScreenPublisher()
        .subscribe(whileAlive(this, [this](bool tall) { hapticToggle->setScale(tall ? 0.9 : 0.8); }))
        .disposedBy(disposeBag);
    // Handled in the same way as the voice button: the callback is read at tap time on the main
    // thread.
    logoButton->tap()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const Unit&) {
            if (changeIconActon) changeIconActon();
        }))
        .disposedBy(disposeBag);
    // Updates the voice name on the main thread each time the shared configuration publishes; an
    // id with no display name leaves the shown name unchanged.
    ModelManagerImpl::shared().voiceConfigObservable()
        .observeOn(Schedulers::main())
        .subscribe(whileAlive(this, [this](const VoiceConfigModel& config) {
            if (auto name = voiceDisplayName(config.voiceID)) voiceNameLabel->setText(*name);
        }))
        .disposedBy(disposeBag);
}
