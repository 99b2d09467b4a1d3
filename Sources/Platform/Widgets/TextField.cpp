#include "TextField.h"

#include "Graphemes.h"

#include <QPointer>

namespace ui {

TextField::TextField(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    // textEdited comes for the user's own changes just before textChanged, which comes for every
    // change: the text last seen by textChanged is what a user's edit started from, even after a
    // setText from code. It reads the field itself, since a vetoed edit was reverted meanwhile.
    connect(this, &QLineEdit::textChanged, this, [this] { latest = text(); });
    connect(this, &QLineEdit::textEdited, this, &TextField::userEdited);
}

void TextField::setPlaceholder(const QString& text, const QColor& color) {
    setPlaceholderText(text);
    setPlaceholderColor(color);
}

void TextField::setPlaceholderColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::PlaceholderText, color);
    setPalette(pal);
}

void TextField::setTextColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
}

void TextField::setBackgroundColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Base, color);
    setPalette(pal);
}

void TextField::setInsets(const QMargins& insets) { setTextMargins(insets); }

void TextField::userEdited(const QString& now) {
    if (reverting) return;
    const QString accepted = latest;
    const TextEdit edit = diffText(accepted, now);
    bool allowed = !continuesRefusedCharacter(edit, now) && (!shouldChange || shouldChange(accepted, edit.range, edit.replacement));
    if (allowed && maxCharacters > 0 && graphemes::count(now) > maxCharacters && graphemes::count(now) > graphemes::count(accepted))
        allowed = false;
    if (!allowed) {
        const int cursorAt = std::min<int>(edit.range.location + edit.range.length, int(accepted.size()));
        reverting = true;
        setText(accepted);
        setCursorPosition(cursorAt);
        reverting = false;
        refusedAt = cursorAt;
        return;
    }
    refusedAt = -1;
    Q_EMIT textAccepted(now);
}

bool TextField::continuesRefusedCharacter(const TextEdit& edit, const QString& now) const {
    // An emoji may come one code point at a time ("#", then U+FE0F, then U+20E3). When its first
    // part was refused, the parts after it would otherwise join the character before the caret.
    return refusedAt >= 0 && edit.range.location == refusedAt && edit.range.length == 0 && !edit.replacement.isEmpty() &&
           graphemes::boundaryAtOrBefore(now, refusedAt) != refusedAt;
}

rx::Observable<QString> TextField::textChanges() const {
    QPointer<const TextField> self(this);
    return rx::Observable<QString>::create([self](const rx::Observer<QString>& observer) {
        if (!self) return rx::Disposable::empty();
        auto c = QObject::connect(self.data(), &TextField::textAccepted, [observer](const QString& t) { observer.onNext(t); });
        return rx::Disposable::create([c] { QObject::disconnect(c); });
    });
}

}  // namespace ui
