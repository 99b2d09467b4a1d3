/*
 * Builds a sheet that covers the screen with translucent black, with a bottom card holding a
 * preview and three buttons. Layout later finds those children by their object names. Every way
 * out (Copy, a finished Save, Cancel, Escape, a tap outside the card) emits finished with "copy",
 * "save" or "cancel" and then dismisses the sheet. A failed write is the one case that keeps it
 * open. save() gets a path from the installed provider or from a save dialog, then writes the
 * image as PNG or the text as UTF-8.
 */
#include "ShareSheet.h"

#include "Button.h"
#include "EscapeKey.h"
#include "ImageView.h"
#include "Label.h"
#include "Screen.h"
#include "Toast.h"

#include "Foundation/Log.h"
#include "Foundation/WholeFile.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStandardPaths>

#include <algorithm>

namespace ui {

namespace {

// One provider is shared by every sheet; while it is empty, save() falls back to a file dialog.
ShareSheet::SaveLocation& saveProvider() {
    static ShareSheet::SaveLocation provider;
    return provider;
}

Button* actionButton(QWidget* parent, const QString& symbol, const QString& title) {
    auto* button = new Button(parent);
    button->setSymbol(symbol, 22, SymbolWeight::medium);
    button->setTitle(title);
    button->setTintColor(QColor(30, 30, 30));
    button->setBackgroundColor(QColor(255, 255, 255));
    button->setBackgroundColor(QColor(235, 235, 235), ControlState::highlighted);
    button->setCornerRadius(12);
    button->setImageTitleSpacing(10);
    QFont font = button->titleLabel()->font();
    font.setPixelSize(16);
    font.setWeight(QFont::Medium);
    button->setTitleFont(font);
    return button;
}

}  // namespace

ShareSheet::ShareSheet(ShareItem shared, QWidget* parent) : ViewController(parent), item(std::move(shared)), card(new View(this)) {
    modalPresentationStyle = PresentationStyle::overFullScreen;
    setBackgroundColor(QColor(0, 0, 0, 90));
    card->setBackgroundColor(QColor(242, 242, 247));
    card->setCornerRadius(18);

    // A non-null image decides the kind of item, so an item with both an image and text previews,
    // copies and saves only the image.
    auto* preview = item.isImage() ? static_cast<QWidget*>(new ImageView(card)) : static_cast<QWidget*>(new Label(card));
    // The object names set here are what layoutSubviews() uses to find these children again.
    preview->setObjectName(QStringLiteral("preview"));
    if (auto* image = qobject_cast<ImageView*>(preview)) {
        image->setImage(item.image);
        image->setContentMode(ContentMode::aspectFill);
        image->setCornerRadius(10);
    } else if (auto* label = qobject_cast<Label*>(preview)) {
        label->setText(item.text);
        label->setNumberOfLines(3);
        label->setTextColor(QColor(60, 60, 67));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    auto* copyButton = actionButton(card, QStringLiteral("doc.on.doc"), QStringLiteral("Copy"));
    copyButton->setObjectName(QStringLiteral("copy"));
    auto* saveButton = actionButton(card, QStringLiteral("square.and.arrow.down"), QStringLiteral("Save"));
    saveButton->setObjectName(QStringLiteral("save"));
    auto* cancelButton = actionButton(card, QString(), QStringLiteral("Cancel"));
    cancelButton->setObjectName(QStringLiteral("cancel"));
    cancelButton->setTitleColor(QColor(0, 122, 255));
    connect(copyButton, &Button::clicked, this, [this] {
        copy();
        Q_EMIT finished(QStringLiteral("copy"));
        dismiss(true);
    });
    connect(saveButton, &Button::clicked, this, [this] {
        const Result<QString> saved = save();
        if (!saved) {
            // The sheet stays, so that the person can pick another place or cancel.
            oxulog::warning(saved.error().message);
            Toast::show(this, QStringLiteral("The file could not be saved."), 2.0);
            return;
        }
        // An empty path means the person cancelled the file choice: it is reported as "cancel",
        // but the sheet still closes.
        Q_EMIT finished(saved.value().isEmpty() ? QStringLiteral("cancel") : QStringLiteral("save"));
        dismiss(true);
    });
    connect(cancelButton, &Button::clicked, this, [this] {
        Q_EMIT finished(QStringLiteral("cancel"));
        dismiss(true);
    });
    // Escape is "Cancel".
    setEscapeAction(this, [cancelButton] { cancelButton->click(); });
}

ShareSheet* ShareSheet::share(ViewController* from, ShareItem item) {
    auto* sheet = new ShareSheet(std::move(item));
    from->present(sheet, true);
    return sheet;
}

void ShareSheet::setSaveLocationProvider(SaveLocation provider) { saveProvider() = std::move(provider); }

void ShareSheet::copy() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (item.isImage()) clipboard->setImage(item.image);
    else clipboard->setText(item.text);
}

Result<QString> ShareSheet::save() {
    // The timestamp is to the second, so two saves within one second suggest the same name.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suggested = item.isImage() ? QStringLiteral("OXU-%1.png").arg(stamp) : QStringLiteral("OXU-%1.txt").arg(stamp);
    QString path;
    if (saveProvider()) {
        path = saveProvider()(suggested);
    } else {
        const auto where = item.isImage() ? QStandardPaths::PicturesLocation : QStandardPaths::DocumentsLocation;
        const QString folder = QStandardPaths::writableLocation(where);
        QFileDialog dialog(this, QStringLiteral("Save"), QDir(folder).filePath(suggested),
                           item.isImage() ? QStringLiteral("PNG image (*.png)") : QStringLiteral("Text (*.txt)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // A rejected dialog leaves the path empty, which save() treats as a cancel.
        if (dialog.exec() == QDialog::Accepted) path = dialog.selectedFiles().value(0);
    }
    // A cancel is an empty success, not an error.
    if (path.isEmpty()) return QString();
    const VoidResult written =
        item.isImage() ? wholefile::writePng(path, item.image) : wholefile::write(path, item.text.toUtf8());
    if (!written) return written.error();
    return path;
}

void ShareSheet::layoutSubviews() {
    // The card is 10 inside the sides of the window's centred column (the whole window on a
    // phone's width).
    const int margin = 10;
    // Worked example: at a width of 1000 the column is 600, the card is 580 wide and starts at x =
    // 200 + 10 = 210; at 393 the card is 373 wide at x = 10.
    const int column = std::min(width(), int(Screen::columnWidth));
    const int w = column - 2 * margin;
    const int previewH = item.isImage() ? 120 : 64;
    // Top pad, preview, gap, three 52-high buttons, two 8 gaps and a bottom pad: 348 for an image
    // (preview 120) and 292 for text (preview 64).
    const int h = 16 + previewH + 16 + 3 * 52 + 2 * 8 + 24;
    card->setGeometry((width() - column) / 2 + margin, height() - h - margin, w, h);
    if (auto* preview = card->findChild<QWidget*>(QStringLiteral("preview"))) preview->setGeometry(16, 16, w - 32, previewH);
    int y = 16 + previewH + 16;
    for (const char* name : {"copy", "save", "cancel"}) {
        if (auto* b = card->findChild<Button*>(QString::fromLatin1(name))) b->setGeometry(12, y, w - 24, 52);
        // Buttons sit 60 apart; with an image they start at y = 152, 212 and 272, and the last
        // ends 24 above the card's bottom.
        y += 52 + 8;
    }
}

void ShareSheet::mousePressEvent(QMouseEvent* event) {
    // A tap on the dimmed area closes the sheet.
    if (!card->geometry().contains(event->position().toPoint())) {
        Q_EMIT finished(QStringLiteral("cancel"));
        dismiss(true);
    }
}

}  // namespace ui
