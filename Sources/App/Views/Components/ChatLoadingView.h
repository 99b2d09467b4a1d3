#pragma once

#include "Widgets/ActivityIndicator.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"

// A full-area waiting look: three rising dots and an optional line of text, centred. No screen
// shows it; its animation is started by whoever does.
class ChatLoadingView : public ui::View {
    Q_OBJECT
public:
    explicit ChatLoadingView(QWidget* parent = nullptr);

    ui::Lazy<ui::View> centerFrame{this};
    ui::Lazy<ui::Label> titleLabel{centerFrame.get()};
    ui::ActivityIndicator* loadingView = nullptr;

private:
    void setupViews();
    void setupLayout();
};
