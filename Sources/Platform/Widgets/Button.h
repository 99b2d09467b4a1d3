#pragma once

#include "AttributedString.h"
#include "IconRegistry.h"
#include "Reactive/Rx.h"

#include <QAbstractButton>
#include <QMargins>

#include <map>
#include <optional>

namespace ui {

class Label;
class LayerEffect;

enum class ControlState { normal, highlighted, disabled, selected };

// A button with a title, an image (a tinted symbol, a named image or a pixmap), per-state
// looks and a rounded background. Taps come as a stream: tap() emits on each click.
class Button : public QAbstractButton {
    Q_OBJECT
public:
    explicit Button(QWidget* parent = nullptr);

    void setTitle(const QString& title, ControlState state = ControlState::normal);
    void setAttributedTitle(const AttributedString& title, ControlState state = ControlState::normal);
    QString title(ControlState state = ControlState::normal) const;
    void setTitleColor(const QColor& color, ControlState state = ControlState::normal);
    void setTitleFont(const QFont& font);
    Label* titleLabel() const { return label; }

    // A template symbol from the icon registry at a fixed point size, tinted with tintColor.
    void setSymbol(const QString& name, double pointSize, SymbolWeight weight = SymbolWeight::medium,
                   ControlState state = ControlState::normal);
    // A named image at a size, in its own colours (or tinted when asked).
    void setImageNamed(const QString& name, QSizeF size, bool templateRendering = false,
                       ControlState state = ControlState::normal);
    void clearImage(ControlState state = ControlState::normal);
    QString imageName(ControlState state = ControlState::normal) const;
    void setTintColor(const QColor& color);
    QColor tintColor() const { return tint; }

    void setBackgroundColor(const QColor& color, ControlState state = ControlState::normal);
    void setCornerRadius(double radius);
    void setClipsToBounds(bool clips);
    void setBorder(double width, const QColor& color);
    void setContentInsets(const QMargins& insets);
    void setImageTitleSpacing(double spacing);
    // The image above the title (tab bar items) instead of before it.
    void setImageAboveTitle(bool above);

    void setSelected(bool selected);
    bool isSelected() const { return selectedState; }
    ControlState currentState() const;

    // One event per click (touch up inside).
    rx::Observable<Unit> tap() const;

    QSize sizeHint() const override;

    // The ring drawn around a button whose keyboard focus shows (see focusShowsFor).
    static void setFocusRingColor(const QColor& color);
    static QColor focusRingColor();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool keyboardFocus = false;  // the focus came while the person works with the keys: the ring shows
    struct ImageSpec {
        QString name;
        bool symbol = true;
        bool templated = true;
        double pointSize = 0;
        QSizeF size;
        SymbolWeight weight = SymbolWeight::medium;
    };
    template <class T>
    const T* forState(const std::map<ControlState, T>& values) const;
    QPixmap currentImage() const;
    QSizeF imageBox() const;
    void refreshTitle();
    void placeContent();

    Label* label;
    std::map<ControlState, AttributedString> titles;
    std::map<ControlState, QColor> titleColors;
    std::map<ControlState, ImageSpec> images;
    std::map<ControlState, QColor> backgrounds;
    QColor tint = Qt::black;
    double radius = 0;
    double border = 0;
    QColor borderColor;
    QMargins insets;
    double spacing = 6;
    bool imageAbove = false;
    bool selectedState = false;
    LayerEffect* effect = nullptr;
    QRectF imageRect;
};

// The taps of a button thinned to one per 300 ms window on the main scheduler, keeping the
// latest: the first tap passes at once, a burst yields one more at the window's end.
rx::Observable<Unit> throttledTap(const Button* button);

}  // namespace ui
