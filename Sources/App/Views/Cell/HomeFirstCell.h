#pragma once

#include "Widgets/Label.h"
#include "Widgets/View.h"

// The assistant's greeting, as a header of a conversation list. No screen shows it yet.
class HomeFirstCell : public ui::View {
    Q_OBJECT
public:
    static inline const QString greeting = QStringLiteral(
        "Hey there, nice to meet you \U0001F44B. I\u2019m OXU, your personal AI assistant. How can I assist you today?");

    explicit HomeFirstCell(QWidget* parent = nullptr);

    ui::Lazy<ui::Label> titleLabel{this};

private:
    void setupViews();
};
