#pragma once

#include "Reactive/Rx.h"
#include "Widgets/Button.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"

#include <functional>

class ModelManagerImpl;

// The conversation screen's top bar: back, the conversation's title, the speaker (mute) toggle
// and the menu button, over a 1-point line. The screen sets the title and the two actions; the
// speaker toggles the stored voice setting itself and follows it in every live header.
class ChatHeader : public ui::View {
    Q_OBJECT
public:
    // manager: where the voice setting lives (the shared one unless a test brings its own).
    explicit ChatHeader(QWidget* parent = nullptr);
    ChatHeader(ModelManagerImpl& manager, QWidget* parent = nullptr);

    ui::Lazy<ui::Button> backButton{this};
    ui::Lazy<ui::Label> titleLabel{this};
    ui::Lazy<ui::Button> actionButton{this};
    ui::Lazy<ui::Button> speakerButton{this};
    ui::Lazy<ui::View> bottomLineView{this};

    std::function<void()> backAction;
    std::function<void()> actionAction;

    // Inverts the stored mute flag, keeping the voice, and publishes it.
    void toggleMute();

    QSize sizeHint() const override;

private:
    void setupViews();
    void setupLayout();
    void setupRx();
    void showSpeakerSymbol(bool muted);

    ModelManagerImpl& manager;
    rx::DisposeBag disposeBag;
};
