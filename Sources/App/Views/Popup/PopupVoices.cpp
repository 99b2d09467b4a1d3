/*
 * A four-row voice chooser. Tapping a row saves that voice in the model manager and keeps the mute
 * flag, then dismisses the chooser and has the delegate's AudioService play the voice's mp3
 * sample. The model manager is held by reference for the chooser's whole life, and the constructor
 * runs setupViews, setupLayout and setupRx in order. The delegate is kept as a QPointer to its
 * QObject side plus the interface pointer, and delegate() returns the interface only while the
 * QPointer is still set.
 */
#include "PopupVoices.h"

#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Services/AudioService.h"
#include "Services/ModelManagerImpl.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

// Without an explicit model manager, the chooser uses the shared instance.
PopupVoices::PopupVoices(QWidget* parent) : PopupVoices(ModelManagerImpl::shared(), parent) {}

PopupVoices::PopupVoices(ModelManagerImpl& modelManager, QWidget* parent)
    : ui::ViewController(parent), modelManager(modelManager) {
    setupViews();
    setupLayout();
    setupRx();
}

void PopupVoices::setDelegate(PopupVoiceDelegate* delegate) {
    // A delegate that is not a QObject fails the cast, which leaves both pointers null.
    delegateObject = dynamic_cast<QObject*>(delegate);
    delegateInterface = delegateObject ? delegate : nullptr;
}

PopupVoiceDelegate* PopupVoices::delegate() const { return delegateObject ? delegateInterface : nullptr; }

void PopupVoices::setupViews() {
    setBackgroundColor(AppColor::cellBackground);
    setCornerRadius(12 * designScale());
    setClipsToBounds(true);
    for (ui::View* line : {firstLineView.get(), secondLineView.get(), thirdLineView.get()})
        line->setBackgroundColor(AppColor::separator);
    // These are display titles only. The voice ids are paired with the same buttons in setupRx, so
    // the row order must match in both arrays.
    const std::pair<ui::Button*, const char*> rows[] = {
        {voice1Button, "Oxu 1"}, {voice2Button, "Oxu 2"}, {voice3Button, "Oxu 3"}, {voice4Button, "Oxu 4"}};
    for (auto [button, title] : rows) {
        button->setAttributedTitle(ui::AttributedString(
            QString::fromLatin1(title), {.font = appFont(14, FontWeight::regular), .color = AppColor::titleText, .underline = false, .kerning = std::nullopt}));
    }
    // The rows and lines are added top to bottom, in the same order the layout stacks them.
    for (QWidget* row : std::initializer_list<QWidget*>{voice1Button, firstLineView, voice2Button, secondLineView,
                                                        voice3Button, thirdLineView, voice4Button})
        ui::addSubview(this, row);
}

void PopupVoices::setupLayout() {
    const double s = designScale();
    // rows of 40 with 1-point lines between them, the full width, top to bottom (163 in all)
    ui::layout(voice1Button).horizontalEdges().equalTo(this);
    ui::layout(voice1Button).top().equalTo(this);
    ui::layout(voice1Button).height().equalTo(40 * s);
    ui::layout(firstLineView).horizontalEdges().equalTo(this);
    ui::layout(firstLineView).top().equalTo(voice1Button).bottom();
    ui::layout(firstLineView).height().equalTo(1 * s);
    ui::layout(voice2Button).horizontalEdges().equalTo(this);
    ui::layout(voice2Button).top().equalTo(firstLineView).bottom();
    ui::layout(voice2Button).height().equalTo(40 * s);
    ui::layout(secondLineView).horizontalEdges().equalTo(this);
    ui::layout(secondLineView).top().equalTo(voice2Button).bottom();
    ui::layout(secondLineView).height().equalTo(1 * s);
    ui::layout(voice3Button).horizontalEdges().equalTo(this);
    ui::layout(voice3Button).top().equalTo(secondLineView).bottom();
    ui::layout(voice3Button).height().equalTo(40 * s);
    ui::layout(thirdLineView).horizontalEdges().equalTo(this);
    ui::layout(thirdLineView).top().equalTo(voice3Button).bottom();
    ui::layout(thirdLineView).height().equalTo(1 * s);
    ui::layout(voice4Button).horizontalEdges().equalTo(this);
    ui::layout(voice4Button).top().equalTo(thirdLineView).bottom();
    ui::layout(voice4Button).height().equalTo(40 * s);
    // Because the last row is pinned to the bottom, the chooser's own height follows from the rows
    // and lines above it.
    ui::layout(voice4Button).bottom().equalTo(this);
}

void PopupVoices::setupRx() {
    const std::pair<ui::Button*, const char*> rows[] = {
        {voice1Button, "alloy"}, {voice2Button, "echo"}, {voice3Button, "nova"}, {voice4Button, "onyx"}};
    for (auto [button, voiceId] : rows) {
        // The id is copied into a std::string so that each lambda owns its own value.
        const std::string id = voiceId;
        button->tap().observeOn(Schedulers::main()).subscribe(whileAlive(this, [this, id](const Unit&) {
            selectVoice(id);
        })).disposedBy(disposeBag);
    }
}

void PopupVoices::selectVoice(const std::string& voiceId) {
    // The current config is read so that only voiceID changes and isMute carries over.
    const VoiceConfigModel current = modelManager.voiceConfig();
    modelManager.setVoiceConfig(VoiceConfigModel{.voiceID = voiceId, .isMute = current.isMute});
    // Dismissing deletes the chooser later; read the delegate first.
    PopupVoiceDelegate* target = delegate();
    // Both the interface and the QObject guard are captured before dismiss; the later check
    // returns early if either is gone.
    QPointer<QObject> targetObject = delegateObject;
    dismiss(true);
    if (!target || !targetObject) return;
    AudioService& player = target->audioService();
    // The player is cleared before the new sample for voiceId is requested.
    player.setAudioPlayer(nullptr);
    player.playSound(voiceId, "mp3");
}
