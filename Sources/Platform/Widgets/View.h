#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

namespace ui {

class LayerEffect;

// The base of every view: a widget with a background colour, a corner radius (antialiased, and
// clipping its subviews when asked), a border, a drop shadow and an alpha. Subclasses build
// themselves in their constructor in the order setupViews, setupLayout, then setupRx, and place
// their subviews in layoutSubviews, which runs on every size change.
class View : public QWidget {
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr);

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return background; }

    void setCornerRadius(double radius);
    double cornerRadius() const { return radius; }
    // Clip subviews to the rounded bounds (the layer's "masks to bounds").
    void setClipsToBounds(bool clips);
    bool clipsToBounds() const { return clipping; }

    void setBorder(double width, const QColor& color);
    double borderWidth() const { return border; }

    void setShadow(const QColor& color, double blurRadius, QPointF offset);

    void setAlpha(double alpha);
    double alpha() const { return opacity; }

    // False: taps pass through to what lies behind (the view ignores mouse events).
    void setUserInteractionEnabled(bool enabled);

    // Asks for layoutSubviews on the next turn of the event loop; layoutIfNeeded runs it now.
    void setNeedsLayout();
    void layoutIfNeeded();

protected:
    virtual void layoutSubviews() {}
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateEffect();

    QColor background;
    double radius = 0;
    bool clipping = false;
    double border = 0;
    QColor borderColor;
    QColor shadowColor;
    double shadowBlur = 0;
    QPointF shadowOffset;
    double opacity = 1.0;
    bool layoutPending = false;
    LayerEffect* effect = nullptr;
};

// Adds child to parent as its top-most subview, keeping it hidden when it was explicitly hidden.
void addSubview(QWidget* parent, QWidget* child);

// The subview slot made on first access (views build their parts lazily).
template <class T>
class Lazy {
public:
    explicit Lazy(QWidget* owner) : owner(owner) {}
    Lazy(const Lazy&) = delete;
    Lazy& operator=(const Lazy&) = delete;

    T* get() const {
        if (!object) object = new T(owner);
        return object;
    }
    T* operator->() const { return get(); }
    operator T*() const { return get(); }
    bool isBuilt() const { return object != nullptr; }

private:
    QWidget* owner;
    mutable T* object = nullptr;
};

}  // namespace ui
