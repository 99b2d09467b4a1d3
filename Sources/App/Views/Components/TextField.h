#pragma once

#include "Widgets/TextField.h"

// A text field whose text, placeholder and editing area sit 5 fixed points in on each side.
class TextField : public ui::TextField {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);
    const QMargins padding{5, 0, 5, 0};
};
