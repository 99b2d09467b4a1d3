/*
 * Keeps a plain-text editor's content under an edit rule and sized to its text. User changes
 * arrive in contentChanged, which judges them against the last accepted text. It either restores
 * that text with the caret the verdict gives, or accepts, resizes and emits textAccepted; text set
 * from code bypasses it through the settingFromCode flag. keyPressEvent intercepts Return to run
 * an action or type a vetted line break. The height comes from laying out every block at the
 * viewport width, clamped, and the scroll bar is allowed only once the maximum is reached.
 */
#include "TextView.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>

#include <cmath>

namespace ui {

TextView::TextView(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Starts with no bar at all; updateHeight switches to as-needed only when the text reaches the
    // maximum height.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A text that outgrows the view shows a thin indicator, as the lists do, not a desktop bar.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical{background:transparent;width:6px;margin:2px 1px 2px 0;}"
        "QScrollBar::handle:vertical{background:rgba(0,0,0,70);border-radius:2px;min-height:20px;}"
        "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
        "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}"));
    setBackgroundColor(Qt::transparent);
    // Fixed vertically: the height follows sizeHint, which updateHeight refreshes through
    // updateGeometry whenever the fitted height changes.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(4);
    // Tab moves on to the next control, as from a one-line field: typed into the text it would
    // hold the keys here, and nothing after it in the screen could be reached from the keyboard.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &TextView::contentChanged);
}

void TextView::setText(const QString& value) {
    // The flag keeps contentChanged from judging this change, and accepted is then set so the next
    // user edit is measured from this text.
    settingFromCode = true;
    setPlainText(value);
    settingFromCode = false;
    accepted = value;
    rule.forgetRefusal();
    updateHeight();
}

void TextView::setPlaceholder(const QString& text, const QColor& color) {
    setPlaceholderText(text);
    QPalette pal = palette();
    pal.setColor(QPalette::PlaceholderText, color);
    setPalette(pal);
}

void TextView::setTextColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
}

void TextView::setBackgroundColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Base, color);
    setPalette(pal);
    // A fully transparent colour leaves the viewport unfilled, so whatever lies behind the view
    // shows through.
    viewport()->setAutoFillBackground(color.alpha() > 0);
}

void TextView::setMinimumTextHeight(double height) {
    minHeight = height;
    updateHeight();
}

void TextView::setMaximumTextHeight(double height) {
    maxHeight = height;
    updateHeight();
}

void TextView::setInsets(const QMargins& insets) {
    setViewportMargins(insets);
    updateHeight();
}

void TextView::keyPressEvent(QKeyEvent* event) {
    // Only Return and Enter are handled here; the event is accepted so it goes no further up the
    // parents.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return QPlainTextEdit::keyPressEvent(event);
    event->accept();
    // Shift+Return, or any Return when no action is set, falls through to typeLineBreak.
    if (returnAction && !(event->modifiers() & Qt::ShiftModifier)) {
        // Held down, Return would repeat the action: only the press itself counts.
        if (!event->isAutoRepeat()) returnAction();
        return;
    }
    typeLineBreak();
}

void TextView::typeLineBreak() {
    const QTextCursor c = textCursor();
    // A selection becomes the replaced range, so a line break typed over selected text reaches the
    // veto as replacing that text.
    const TextRange range{c.selectionStart(), c.selectionEnd() - c.selectionStart()};
    if (rule.shouldChange && !rule.shouldChange(toPlainText(), range, QStringLiteral("\n"))) return;
    // A plain "\n" (a new block), never the line separator Shift+Return would put in.
    typingLineBreak = true;
    insertPlainText(QStringLiteral("\n"));
    typingLineBreak = false;
}

void TextView::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT editingEnded();
}

void TextView::contentChanged() {
    if (settingFromCode) return;
    const QString now = toPlainText();
    // Text equal to the accepted text needs no verdict, no resize and no signal.
    if (now == accepted) return;
    // A typed line break was already asked about in typeLineBreak.
    const EditRule::Verdict verdict = rule.judge(accepted, now, !typingLineBreak);
    if (!verdict.allowed) {
        // Restoring the accepted text must not come back here as a new edit; the caret then goes
        // where the verdict puts it.
        settingFromCode = true;
        setPlainText(accepted);
        settingFromCode = false;
        QTextCursor c = textCursor();
        c.setPosition(verdict.caret);
        setTextCursor(c);
        return;
    }
    accepted = now;
    updateHeight();
    Q_EMIT textAccepted(now);
}

double TextView::fittingHeight() const {
    const QMargins m = viewportMargins();
    // Lay out at the viewport's width; the plain-text layout measures in lines, so add them up.
    double content = 0;
    const QFontMetricsF fm(font());
    // The viewport width is taken as at least 1 before the document margin on both sides comes
    // off.
    const double width = std::max(1, viewport()->width()) - 2 * document()->documentMargin();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), font());
        QTextOption option = document()->defaultTextOption();
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
        // An empty block still counts as one line; e.g. two empty blocks at lineSpacing 17 give
        // 34.
        content += std::max(1, lines) * fm.lineSpacing();
    }
    // E.g. three lines at lineSpacing 16.5, margin 4 and no insets: 49.5 + 8 = 57.5, which
    // std::ceil makes 58 when within the bounds.
    double h = content + 2 * document()->documentMargin() + m.top() + m.bottom();
    if (h < minHeight) h = minHeight;
    // A maximum of 0 or less means no upper bound.
    if (maxHeight > 0 && h > maxHeight) h = maxHeight;
    return std::ceil(h);
}

void TextView::updateHeight() {
    const double h = fittingHeight();
    // Reaching the maximum counts as overflow, since fittingHeight clamps and never returns more
    // than it.
    const bool overflow = maxHeight > 0 && h >= maxHeight;
    setVerticalScrollBarPolicy(overflow ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The scroll-bar policy above is set on every call; the geometry update and signal happen only
    // when the rounded height differs.
    if (h == lastHeight) return;
    lastHeight = h;
    updateGeometry();
    Q_EMIT heightChanged(h);
}

// Both hints give the fitted height, so a layout keeps the view as tall as its text; 200 is only
// the preferred width.
QSize TextView::sizeHint() const { return QSize(200, int(fittingHeight())); }
QSize TextView::minimumSizeHint() const { return QSize(0, int(fittingHeight())); }

rx::Observable<QString> TextView::textChanges() const {
    QPointer<const TextView> self(this);
    return rx::Observable<QString>::create([self](const rx::Observer<QString>& observer) {
        // The subscription listens to textAccepted only while the view exists, and disposing it
        // disconnects.
        if (!self) return rx::Disposable::empty();
        auto c = QObject::connect(self.data(), &TextView::textAccepted, [observer](const QString& t) { observer.onNext(t); });
        return rx::Disposable::create([c] { QObject::disconnect(c); });
    });
}

}  // namespace ui
