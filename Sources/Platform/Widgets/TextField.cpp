#include "TextField.h"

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
    const EditRule::Verdict verdict = rule.judge(accepted, now);
    if (!verdict.allowed) {
        reverting = true;
        setText(accepted);
        setCursorPosition(verdict.caret);
        reverting = false;
        return;
    }
    Q_EMIT textAccepted(now);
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
