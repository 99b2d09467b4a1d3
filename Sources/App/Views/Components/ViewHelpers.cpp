/*
 * View helpers: scrolling a table to its end, typing a title out one grapheme at a time, showing a
 * cached or downloaded image, saving pictures as PNG files and checking web addresses. Work that
 * touches a view is posted to the main thread along with that view. The PNG write runs on a
 * background scheduler and reports back on the main thread.
 */
#include "ViewHelpers.h"

#include "AppColor.h"
#include "AppFont.h"
#include "Dispatch/CallerGuard.h"
#include "Dispatch/Schedulers.h"
#include "Foundation/Log.h"
#include "Foundation/Uuid.h"
#include "Foundation/WholeFile.h"
#include "Widgets/Graphemes.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

void scrollToLastRow(ui::TableView* table) {
    // Row counts are read when the posted block runs, not when the call is made.
    dispatchMain(table, [table] {
        const int sections = table->numberOfSections();
        if (sections == 0 || table->numberOfRows(sections - 1) == 0) return;
        table->scrollToRow({sections - 1, table->numberOfRows(sections - 1) - 1}, ui::ScrollPosition::top, true);
    });
}

void scrollToBottom(ui::TableView* table, bool animated) {
    dispatchMain(table, [table, animated] {
        const int sections = table->numberOfSections();
        if (sections == 0) return;
        const int section = sections - 1;
        const int row = table->numberOfRows(section) - 1;
        if (row < 0) return;
        if (section >= table->numberOfSections() || row >= table->numberOfRows(section)) return;
        table->scrollToRow({section, row}, ui::ScrollPosition::bottom, animated);
    });
}

void typeText(ui::Label* label, const QString& text, double characterDelay, double startDelay) {
    // After startDelay, one delayed block is queued for each grapheme. Each block adds its
    // grapheme in bold 32. With characterDelay 1, the text "Hi, you" queues H at 0, i at 0.3 and
    // the comma at 0.6. The space comes at 1.0 because of the comma's 0.1 pause, and y at 1.3.
    dispatchMainAfter(startDelay, label, [label, text, characterDelay] {
        // Left alignment makes the text grow to the right instead of from its centre; the vertical
        // alignment is kept.
        label->setAlignment(Qt::AlignLeft | (label->alignment() & Qt::AlignVertical_Mask));
        double pause = 0;
        double step = 0;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        int start = 0;
        for (int end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
            const QString character = text.mid(start, end - start);
            start = end;
            dispatchMainAfter(pause + step * characterDelay, label, [label, character] {
                ui::AttributedString typed = label->attributedText();
                ui::TextAttributes attributes;
                attributes.font = appFont(32, FontWeight::bold);
                attributes.color = AppColor::titleText;
                typed.append(character, attributes);
                ui::TextAttributes kerning;
                kerning.kerning = 1.0;
                // Every character except the newest gets kerning 1.0; the newest gets it when the
                // next one arrives.
                typed.addAttributes(0, typed.length() - int(character.size()), kerning);
                label->setAttributedText(typed);
            });
            step += 0.3;
            // The pause is not multiplied by characterDelay and carries over to every later
            // character.
            if (character == QLatin1String(",") || character == QLatin1String(".")) pause += 0.1;
        }
    });
}

namespace {
ImageCacheQuery& cacheQuery() {
    static ImageCacheQuery query;
    return query;
}
}  // namespace

void installImageCacheQuery(ImageCacheQuery query) { cacheQuery() = std::move(query); }

void lookUpCachedImage(const QString& key, QObject* context, std::function<void(const ImageCacheLookup&)> done) {
    // With no query installed, done runs at once with an empty lookup, which
    // showCachedOrDownloadedImage treats as a miss.
    if (!cacheQuery()) return done(ImageCacheLookup{});
    cacheQuery()(key, whileAlive(context, std::move(done)));
}

void showCachedOrDownloadedImage(const ImageCacheLookup& lookup, ui::ImageView* imageView, const QString& key,
                                 const QUrl& url) {
    if (!imageView) return;
    // After a cache error the image is neither shown nor downloaded.
    if (lookup.error) {
        oxulog::line("Cache error: " + lookup.error->message);
        return;
    }
    if (lookup.image) {
        imageView->setImage(*lookup.image);
        oxulog::line("Loaded from cache: " + key.toStdString());
        return;
    }
    imageView->setImageURL(url, [url](const Result<QImage>& result) {
        if (!result.ok()) oxulog::line("Error loading image: " + result.error().message);
        else oxulog::line("Loaded from URL: " + url.toString(QUrl::FullyEncoded).toStdString());
    });
}

QString picturesFolder() {
    // OXU_HOME, when set, places pictures in its Pictures folder. Otherwise the platform's
    // pictures location is used, or the home folder's Pictures when that is empty. The folder is
    // created on every call.
    const QString home = qEnvironmentVariable("OXU_HOME");
    QString folder = home.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                    : QDir(home).filePath(QStringLiteral("Pictures"));
    if (folder.isEmpty()) folder = QDir::home().filePath(QStringLiteral("Pictures"));
    QDir().mkpath(folder);
    return folder;
}

void writePictureToPhotos(const QImage& image, SaveCompletion done) {
    if (image.isNull()) {
        if (done) done(Error{"Photos", 1, "There is no picture to save."});
        return;
    }
    // The name is ours alone: a time stamp and a random tail, never anything from an address.
    const QString name = QStringLiteral("OXU-%1-%2.png")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                  QString::fromStdString(uuid::lower()).left(8));
    const QString path = QDir(picturesFolder()).filePath(name);
    // The image and path are captured by the task. done is called on the main thread with the
    // path, or with error code 2. A null image gets code 1 at once, on the caller's thread.
    Schedulers::background()->schedule([image, path, done] {
        // Whole or not at all: a full disk leaves no cut picture behind and is told as a failure.
        const VoidResult written = wholefile::writePng(path, image);
        if (!written) oxulog::warning(written.error().message);
        const bool ok = written.ok();
        dispatchMain([ok, path, done] {
            if (!done) return;
            if (ok) done(path);
            else done(Error{"Photos", 2, "The picture could not be saved."});
        });
    });
}

void saveImageToPhotos(const std::optional<QString>& urlText, ui::ImageView* imageView, QPointer<QObject> owner,
                       SaveCompletion didFinishSaving) {
    if (!imageView) return;
    // With an address, the picture is first loaded into the view. This function then runs again
    // without an address to save what the view shows.
    if (urlText) {
        // A picture that cannot be loaded is a failed save, told to the owner as a failed write is.
        auto notLoaded = [owner, didFinishSaving](const Error& error) {
            oxulog::warning(error.message);
            if (owner && didFinishSaving) didFinishSaving(error);
        };
        const QUrl url(*urlText, QUrl::StrictMode);
        // An address that fails strict parsing or has no scheme fails with code 3 before anything
        // loads.
        if (!url.isValid() || url.scheme().isEmpty()) return notLoaded(Error{"Photos", 3, "The picture's address is not valid."});
        QPointer<ui::ImageView> view(imageView);
        view->setImageURL(url, [view, owner, didFinishSaving, notLoaded](const Result<QImage>& result) {
            // A view that still shows the picture saves what it shows, whether the download worked or not.
            const bool showsPicture = view && !view->image().isNull();
            if (!result.ok() && !showsPicture) return notLoaded(result.error());
            if (result.ok()) oxulog::line("Loaded image for saving");
            else oxulog::warning(result.error().message);
            // The repeated call passes no address, so it cannot start another download.
            if (view) saveImageToPhotos(std::nullopt, view, owner, didFinishSaving);
        });
        return;
    }
    // Without an owner or a picture in the view, the save ends with no call to didFinishSaving.
    if (!owner || !imageView->hasImage() || imageView->image().isNull()) return;
    writePictureToPhotos(imageView->image(), [owner, didFinishSaving](const Result<QString>& result) {
        if (owner && didFinishSaving) didFinishSaving(result);
    });
}

bool canOpenURLString(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    // Only http or https with a host passes; the scheme is compared in lower case, so an
    // upper-case HTTPS is accepted too.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}
