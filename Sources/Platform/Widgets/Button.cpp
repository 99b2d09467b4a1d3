/*
 * A push button that draws an optional image beside or above a child Label. Per-state titles,
 * title colours, images and backgrounds are kept in maps keyed by ControlState, and forState picks
 * the current state's entry, falling back to normal. Setters that change content call
 * placeContent, directly or through refreshTitle, to lay out the image rectangle and the label.
 * paintEvent draws the background, border, image and focus ring, while the label paints itself.
 * Press, release, enabling and selection changes refresh the title, so it follows the state.
 */
#include "Button.h"

#include "Dispatch/Schedulers.h"
#include "FocusRing.h"
#include "Label.h"
#include "LayerEffect.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace ui {


// The label takes no input, so clicks on the text reach the button.
Button::Button(QWidget* parent) : QAbstractButton(parent), label(new Label(this)) {
    label->setUserInteractionEnabled(false);
    label->setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab, not taken by a click: a clicked button leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::pressed, this, &Button::refreshTitle);
    connect(this, &QAbstractButton::released, this, &Button::refreshTitle);
}

// Falls back to the normal entry, then to null. For example, when disabled with only a normal
// title set, the normal title is used.
template <class T>
const T* Button::forState(const std::map<ControlState, T>& values) const {
    auto found = values.find(currentState());
    if (found == values.end()) found = values.find(ControlState::normal);
    return found == values.end() ? nullptr : &found->second;
}

// The order sets priority: disabled beats pressed, and pressed beats selected.
ControlState Button::currentState() const {
    if (!isEnabled()) return ControlState::disabled;
    if (isDown()) return ControlState::highlighted;
    if (selectedState) return ControlState::selected;
    return ControlState::normal;
}

// A plain title is stored as a single-run attributed string; title() gives back only its text.
void Button::setTitle(const QString& title, ControlState state) { setAttributedTitle(AttributedString(title), state); }

void Button::setAttributedTitle(const AttributedString& title, ControlState state) {
    titles[state] = title;
    refreshTitle();
}

QString Button::title(ControlState state) const {
    auto found = titles.find(state);
    return found == titles.end() ? QString() : found->second.text();
}

void Button::setTitleColor(const QColor& color, ControlState state) {
    titleColors[state] = color;
    refreshTitle();
}

void Button::setTitleFont(const QFont& font) {
    label->setFont(font);
    placeContent();
}

void Button::setSymbol(const QString& name, double pointSize, SymbolWeight weight, ControlState state) {
    // A symbol is always tinted and sits in a square box as wide as its point size.
    images[state] = ImageSpec{name, true, true, pointSize, QSizeF(pointSize, pointSize), weight};
    placeContent();
}

void Button::setImageNamed(const QString& name, QSizeF size, bool templateRendering, ControlState state) {
    // A named image is tinted only when templateRendering is set; its point size is unused.
    images[state] = ImageSpec{name, false, templateRendering, 0, size, SymbolWeight::medium};
    placeContent();
}

void Button::clearImage(ControlState state) {
    images.erase(state);
    placeContent();
}

QString Button::imageName(ControlState state) const {
    auto found = images.find(state);
    return found == images.end() ? QString() : found->second.name;
}

void Button::setTintColor(const QColor& color) {
    tint = color;
    update();
}

void Button::setBackgroundColor(const QColor& color, ControlState state) {
    backgrounds[state] = color;
    update();
}

void Button::setCornerRadius(double value) {
    radius = std::max(0.0, value);
    // Keeps the clip's corner radius in step with the drawn corners.
    if (effect) effect->setCornerRadius(radius);
    update();
}

void Button::setClipsToBounds(bool clips) {
    // The clipping effect is created only when needed. Qt deletes the installed effect when
    // another one, or null, is set, so the pointer is cleared at that point.
    if (clips && !effect) {
        effect = new LayerEffect(this);
        setGraphicsEffect(effect);
    } else if (!clips && effect) {
        setGraphicsEffect(nullptr);
        effect = nullptr;
    }
    if (effect) {
        effect->setCornerRadius(radius);
        effect->setClips(true);
    }
}

void Button::setBorder(double width, const QColor& color) {
    border = width;
    borderColor = color;
    update();
}

void Button::setContentInsets(const QMargins& value) {
    insets = value;
    placeContent();
}

void Button::setImageTitleSpacing(double value) {
    spacing = value;
    placeContent();
}

void Button::setImageAboveTitle(bool above) {
    imageAbove = above;
    placeContent();
}

void Button::setSelected(bool selected) {
    selectedState = selected;
    refreshTitle();
}

// Each subscriber gets its own connection to clicked, and disposing removes it. A button already
// destroyed at subscribe time yields an empty disposable and no events.
rx::Observable<Unit> Button::tap() const {
    QPointer<const Button> self(this);
    return rx::Observable<Unit>::create([self](const rx::Observer<Unit>& observer) {
        if (!self) return rx::Disposable::empty();
        auto connection = QObject::connect(self.data(), &QAbstractButton::clicked, [observer] { observer.onNext(Unit{}); });
        return rx::Disposable::create([connection] { QObject::disconnect(connection); });
    });
}

// Passes taps through a 0.3-second throttle on the main scheduler, so quick repeated clicks don't
// each get through.
rx::Observable<Unit> throttledTap(const Button* button) { return button->tap().throttle(0.3, Schedulers::main()); }

QSizeF Button::imageBox() const {
    const ImageSpec* spec = forState(images);
    // No image for the state, or an empty name, gives an empty box, so layout leaves no room and
    // no gap for it.
    if (!spec || spec->name.isEmpty()) return {};
    return spec->size;
}

QPixmap Button::currentImage() const {
    const ImageSpec* spec = forState(images);
    if (!spec || spec->name.isEmpty()) return {};
    auto& registry = IconRegistry::shared();
    if (spec->symbol) return registry.symbol(spec->name, spec->pointSize, tint, spec->weight, devicePixelRatioF());
    return registry.image(spec->name, spec->size, spec->templated ? tint : QColor(), devicePixelRatioF());
}

void Button::refreshTitle() {
    const AttributedString* title = forState(titles);
    label->setAttributedText(title ? *title : AttributedString());
    const QColor* color = forState(titleColors);
    // Without a colour for the state or for normal, the title takes the tint colour.
    label->setTextColor(color ? *color : tint);
    placeContent();
    update();
}

QSize Button::sizeHint() const {
    const QSizeF image = imageBox();
    const QSize text = label->text().isEmpty() ? QSize() : label->sizeHint();
    // Spacing counts only when there are both an image and text. Image 20, text 60, spacing 6 and
    // side insets of 10 each give a width of 106.
    double w = image.width() + text.width() + (!image.isEmpty() && !text.isEmpty() ? spacing : 0);
    double h = std::max<double>(image.height(), text.height());
    return QSize(int(std::ceil(w)) + insets.left() + insets.right(), int(std::ceil(h)) + insets.top() + insets.bottom());
}

void Button::placeContent() {
    const QRectF box = QRectF(rect()).marginsRemoved(insets.toMarginsF());
    const QSizeF image = imageBox();
    const bool hasText = !label->text().isEmpty();
    // The text width is capped at what the image leaves in the box.
    const QSizeF text = hasText ? QSizeF(std::min<double>(label->sizeHint().width(), box.width() - image.width()), label->sizeHint().height()) : QSizeF();
    const double gap = !image.isEmpty() && hasText ? spacing : 0;
    // Stacked: the image and text are each centred across, and the pair is centred top to bottom.
    if (imageAbove) {
        const double stack = image.height() + gap + text.height();
        const double top = box.top() + (box.height() - stack) / 2;
        imageRect = QRectF(QPointF(box.left() + (box.width() - image.width()) / 2, top), image);
        label->setGeometry(QRectF(QPointF(box.left() + (box.width() - text.width()) / 2, top + image.height() + gap), text).toAlignedRect());
        label->setVisible(hasText);
        // sizeHint depends on the content, so the layout is told to ask again.
        updateGeometry();
        update();
        return;
    }
    // Side by side, the image, gap and text are centred as one group; total 80 in a box 100 wide
    // starts 10 from the left.
    const double total = image.width() + gap + text.width();
    double x = box.left() + (box.width() - total) / 2;
    imageRect = QRectF(QPointF(x, box.top() + (box.height() - image.height()) / 2), image);
    x += image.width() + gap;
    label->setGeometry(QRectF(QPointF(x, box.top() + (box.height() - text.height()) / 2), text).toAlignedRect());
    label->setVisible(hasText);
    updateGeometry();
    update();
}

void Button::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeContent();
}

void Button::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // Enabling or disabling switches to the matching state's title and colour.
    if (event->type() == QEvent::EnabledChange) refreshTitle();
}

void Button::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const ControlState state = currentState();
    // Without a look of its own for the state, a pressed button dims and a disabled one fades.
    if (state == ControlState::highlighted && !backgrounds.count(state) && !titleColors.count(state)) p.setOpacity(0.55);
    if (state == ControlState::disabled && !backgrounds.count(state) && !titleColors.count(state)) p.setOpacity(0.4);
    // The label paints itself, so it is given the same opacity to dim along with the button.
    if (label->alpha() != p.opacity()) label->setAlpha(p.opacity());

    const QColor* fill = forState(backgrounds);
    // The background is drawn only with a visible fill or a border.
    if ((fill && fill->alpha() > 0) || border > 0) {
        // Inset by half the border, so the stroke stays inside the widget.
        const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        p.setPen(border > 0 ? QPen(borderColor, border) : QPen(Qt::NoPen));
        p.setBrush(fill ? QBrush(*fill) : QBrush(Qt::NoBrush));
        p.drawRoundedRect(box, radius, radius);
    }
    const QPixmap image = currentImage();
    // The pixmap is drawn unscaled at the top-left placeContent worked out.
    if (!image.isNull()) p.drawPixmap(imageRect.topLeft(), image);
    // The ring shows only while focused and only if the focus came in a way that should show it.
    if (hasFocus() && keyboardFocus) paintFocusRing(p, rect(), radius);
}

void Button::keyPressEvent(QKeyEvent* event) {
    // Return and Enter press a focused button, as Space does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Button::focusInEvent(QFocusEvent* event) {
    // Only a person working with the keyboard needs to see where the focus went.
    keyboardFocus = focusShowsFor(event->reason());
    QAbstractButton::focusInEvent(event);
    update();
}

void Button::focusOutEvent(QFocusEvent* event) {
    // Losing focus clears the flag, so a later focus by mouse does not show a ring.
    keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
    update();
}

// Forwards to ui::setFocusRingColor; nothing is kept on this button.
void Button::setFocusRingColor(const QColor& color) { ui::setFocusRingColor(color); }

QColor Button::focusRingColor() { return ui::focusRingColor(); }

}  // namespace ui
