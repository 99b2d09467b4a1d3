#pragma once

#include <QPointer>
#include <QWidget>

#include <map>

namespace ui {

// Remembers, for screens that are covered or put away (a pushed screen, another tab), the text
// field that held the focus, and gives it back when that screen is shown again. Only a place to
// type comes back: a button holds the focus only because the window handed it the first one on
// opening, or a Tab put it there, and giving it back would ring it.
class FocusMemory {
public:
    void remember(QWidget* screen);
    // Gives the remembered field back unless something (the screen itself, on appearing) has
    // taken the focus since.
    void restore(QWidget* screen);
    void forget(QWidget* screen) { fields.erase(screen); }

private:
    std::map<QWidget*, QPointer<QWidget>> fields;
};

}  // namespace ui
