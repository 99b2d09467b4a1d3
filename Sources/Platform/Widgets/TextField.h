#pragma once

#include "EditRule.h"
#include "Reactive/Rx.h"

#include <QLineEdit>

namespace ui {

// A single-line text field with a coloured placeholder, text insets, a veto on every change and
// a maximum length in user-perceived characters (an emoji counts as one), held by ui::EditRule.
// Text set from code (setText) is neither vetoed nor limited.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);

    void setPlaceholder(const QString& text, const QColor& color);
    void setPlaceholderColor(const QColor& color);
    void setTextColor(const QColor& color);
    void setInsets(const QMargins& insets);
    void setShouldChange(ShouldChangeText veto) { rule.shouldChange = std::move(veto); }
    // 0 = no limit.
    void setMaximumLength(int characters) { rule.maxCharacters = characters; }
    int maximumLength() const { return rule.maxCharacters; }
    void setBackgroundColor(const QColor& color);

    // Each accepted change made by the user.
    rx::Observable<QString> textChanges() const;

Q_SIGNALS:
    void textAccepted(const QString& text);

private:
    void userEdited(const QString& text);

    EditRule rule;
    QString latest;
    bool reverting = false;
};

}  // namespace ui
