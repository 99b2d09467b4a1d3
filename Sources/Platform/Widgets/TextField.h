#pragma once

#include "TextEditing.h"
#include "Reactive/Rx.h"

#include <QLineEdit>

namespace ui {

// A single-line text field with a coloured placeholder, text insets, a veto on every change and
// a maximum length in user-perceived characters (an emoji counts as one). A change that would
// pass the limit is refused whole, and so are the code points typed straight after a refused one
// that would only extend the character before it (the rest of a refused keycap or family).
// Text set from code (setText) is neither vetoed nor limited.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);

    void setPlaceholder(const QString& text, const QColor& color);
    void setPlaceholderColor(const QColor& color);
    void setTextColor(const QColor& color);
    void setInsets(const QMargins& insets);
    void setShouldChange(ShouldChangeText veto) { shouldChange = std::move(veto); }
    // 0 = no limit.
    void setMaximumLength(int characters) { maxCharacters = characters; }
    int maximumLength() const { return maxCharacters; }
    void setBackgroundColor(const QColor& color);

    // Each accepted change made by the user.
    rx::Observable<QString> textChanges() const;

Q_SIGNALS:
    void textAccepted(const QString& text);

private:
    void userEdited(const QString& text);
    bool continuesRefusedCharacter(const TextEdit& edit, const QString& now) const;

    ShouldChangeText shouldChange;
    int maxCharacters = 0;
    QString latest;
    bool reverting = false;
    int refusedAt = -1;  // where the last refused change left the caret; -1 after an accepted one
};

}  // namespace ui
