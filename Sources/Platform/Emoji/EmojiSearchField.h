#pragma once

#include <QColor>
#include <QLineEdit>
#include <QWidget>

// The picker's search field: a rounded box with a magnifier, the text and a clear button while
// there is text.
class EmojiSearchField : public QWidget {
    Q_OBJECT
public:
    explicit EmojiSearchField(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return edit; }
    QString text() const { return edit->text(); }
    void setText(const QString& text) { edit->setText(text); }
    void setPlaceholder(const QString& text);
    void setColors(const QColor& background, const QColor& text, const QColor& placeholder);
    void setFont(const QFont& font);

Q_SIGNALS:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF clearRect() const;

    QLineEdit* edit;
    QColor background{238, 238, 240};
    QColor iconColor{150, 150, 155};
};
