#pragma once

#include "EditRule.h"
#include "Reactive/Rx.h"

#include <QPlainTextEdit>

namespace ui {

// A multi-line text input that grows with its text between a minimum and a maximum height
// and scrolls beyond it. It has a placeholder, a maximum length in user-perceived characters
// and a veto on each change, held by ui::EditRule as in a text field; a typed line break
// arrives at the veto as a "\n" replacement, so an owner can refuse it. An owner that gives
// Return a job of its own (send, confirm) sets a return action: Return then runs it and inserts
// nothing, and Shift+Return types the line break.
class TextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);

    // Text set from code: neither vetoed nor limited.
    void setText(const QString& text);
    QString text() const { return toPlainText(); }

    void setPlaceholder(const QString& text, const QColor& color);
    void setTextColor(const QColor& color);
    void setBackgroundColor(const QColor& color);
    void setMinimumTextHeight(double height);
    void setMaximumTextHeight(double height);
    void setMaximumLength(int characters) { rule.maxCharacters = characters; }
    void setShouldChange(ShouldChangeText veto) { rule.shouldChange = std::move(veto); }
    // Runs on Return (or Enter) without Shift; empty: Return types a line break.
    void setReturnAction(std::function<void()> action) { returnAction = std::move(action); }
    void setInsets(const QMargins& insets);

    // The height the text wants, clamped to the minimum and maximum.
    double fittingHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    rx::Observable<QString> textChanges() const;

Q_SIGNALS:
    void textAccepted(const QString& text);
    void heightChanged(double height);
    void editingEnded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void contentChanged();
    void updateHeight();

    void typeLineBreak();

    EditRule rule;
    std::function<void()> returnAction;
    bool typingLineBreak = false;
    double minHeight = 0;
    double maxHeight = 0;  // 0 = unbounded
    QString accepted;
    bool settingFromCode = false;
    double lastHeight = -1;
};

}  // namespace ui
