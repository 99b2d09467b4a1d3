#pragma once

#include "Foundation/Error.h"
#include "Foundation/Result.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/TableView.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Registers a cell class under its type name, the reuse identifier of every cell.
template <class Cell, class List>
void registerCell(List* list) {
    list->template registerCell<Cell>();
}
// Dequeues by Cell's type name; null when the cell registered under that name is another class.
template <class Cell, class List>
Cell* dequeueCell(List* list) {
    return list->template dequeueCell<Cell>();
}

// Scrolls to the last row of the last section, placing it at the top (on the main queue).
void scrollToLastRow(ui::TableView* table);
// Scrolls to the last row, placing it at the bottom (on the main queue).
void scrollToBottom(ui::TableView* table, bool animated);

// Types text into a label one user-perceived character at a time: the n-th character after
// 0.3 × n × characterDelay seconds, plus 0.1 s for each "," or "." before it, all after the
// start delay. Each character is appended in appFont(32, bold) and AppColor::titleText.
void typeText(ui::Label* label, const QString& text, double characterDelay, double startDelay);

// The outcome of looking a key up in the image cache.
struct ImageCacheLookup {
    std::optional<QImage> image;  // found in memory or on disk
    std::optional<Error> error;   // the lookup itself failed
};
// The image cache's lookup, installed at start-up; without one every lookup is a miss.
using ImageCacheQuery = std::function<void(const QString& key, std::function<void(const ImageCacheLookup&)> done)>;
void installImageCacheQuery(ImageCacheQuery query);
// done is dropped once context (the view that asked; null: none) is destroyed.
void lookUpCachedImage(const QString& key, QObject* context, std::function<void(const ImageCacheLookup&)> done);

// Shows an image by URL: the cached one when the lookup found it, else a download into the view
// (which lands in the cache too).
void showCachedOrDownloadedImage(const ImageCacheLookup& lookup, ui::ImageView* imageView, const QString& key,
                                 const QUrl& url);

// Saves the picture of an image view to the Pictures folder under a name the app makes. With a
// URL text the picture is downloaded into the view first, and an address that gives no picture
// is a failed save. didFinishSaving gets the outcome (the saved file's path or the error) while
// the owner still exists; a view with no picture and no address saves nothing.
using SaveCompletion = std::function<void(const Result<QString>&)>;
void saveImageToPhotos(const std::optional<QString>& urlText, ui::ImageView* imageView, QPointer<QObject> owner,
                       SaveCompletion didFinishSaving);
// Writes a picture as PNG into the Pictures folder (encoded off the main thread) and reports on
// the main thread.
void writePictureToPhotos(const QImage& image, SaveCompletion done);
QString picturesFolder();

// True for an address the app can open: http or https with a host. Base64 image text, other
// schemes and plain words are not addresses.
bool canOpenURLString(const QString& text);
