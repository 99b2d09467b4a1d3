#pragma once

#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Keys as a keyboard sends them: to the window, which hands them to whatever holds its focus (or
// keeps them itself when nothing does), never straight to a chosen widget. A test that types
// this way sees keys lost where a person's would be.
namespace keyboard {

inline void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->window()->windowHandle(), key, modifiers);
}

// ASCII text, one key per character.
inline void type(QWidget* window, const QString& text) {
    for (const QChar c : text) QTest::keyClick(window->window()->windowHandle(), c.toLatin1());
}

}  // namespace keyboard
