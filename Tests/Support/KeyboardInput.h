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

// Each code point as its own key press to widget, as an input method may deliver an emoji's parts.
inline void typeCodePoints(QWidget* widget, const QString& text) {
    for (int i = 0; i < text.size(); ++i) {
        const int width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, width), Qt::NoModifier);
        i += width - 1;
    }
}

}  // namespace keyboard
