#pragma once

#include "PopupVoiceDelegate.h"

#include "Reactive/Rx.h"
#include "Widgets/Button.h"
#include "Widgets/ViewController.h"

#include <QPointer>

#include <string>

class ModelManagerImpl;

// The voice chooser: four rows, "Oxu 1" to "Oxu 4", for the voices "alloy", "echo", "nova" and
// "onyx". A tap stores the voice (the mute flag kept), closes the popover and plays the voice's
// sample on the delegate's player. Rows act on every tap; they are not throttled. The current
// voice is not marked. The presenter sets the popover presentation (75 by 163 scaled) and the
// delegate.
class PopupVoices : public ui::ViewController {
    Q_OBJECT
public:
    explicit PopupVoices(QWidget* parent = nullptr);
    explicit PopupVoices(ModelManagerImpl& modelManager, QWidget* parent = nullptr);

    ui::Lazy<ui::View> firstLineView{this};
    ui::Lazy<ui::View> secondLineView{this};
    ui::Lazy<ui::View> thirdLineView{this};
    ui::Lazy<ui::Button> voice1Button{this};
    ui::Lazy<ui::Button> voice2Button{this};
    ui::Lazy<ui::Button> voice3Button{this};
    ui::Lazy<ui::Button> voice4Button{this};

    // The delegate must be a QObject; it is held weakly.
    void setDelegate(PopupVoiceDelegate* delegate);
    PopupVoiceDelegate* delegate() const;

    void selectVoice(const std::string& voiceId);

    virtual void setupViews();
    virtual void setupLayout();
    virtual void setupRx();

private:
    ModelManagerImpl& modelManager;
    QPointer<QObject> delegateObject;
    PopupVoiceDelegate* delegateInterface = nullptr;
    rx::DisposeBag disposeBag;
};
