#pragma once

#include "Widgets/Button.h"
#include "Widgets/TextView.h"
#include "Widgets/View.h"

// An earlier one-line message box: a rounded field with a send button on its right. No screen
// shows it and no tap is bound; it is kept as a ready component.
class MessageView : public ui::View {
    Q_OBJECT
public:
    explicit MessageView(QWidget* parent = nullptr);

    ui::Lazy<ui::View> bgMessageView{this};
    ui::Lazy<ui::TextView> messageTextView{bgMessageView.get()};
    ui::Lazy<ui::Button> sendButton{bgMessageView.get()};

private:
    void setupViews();
    void setupLayout();
};
