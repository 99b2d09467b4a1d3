#pragma once

#include "Screenshots.h"
#include "Widgets/ImageView.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QUrl>

#include <functional>
#include <map>
#include <vector>

// A PNG of one colour, as base64 text (how the app stores a user's photo).
inline QString pngBase64(int width, int height, const QColor& colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// An image loader that keeps every request until the test answers it.
struct HeldImageLoader {
    struct Request {
        QUrl url;
        ui::ImageLoadCompletion done;
        bool cancelled = false;
    };
    std::vector<std::shared_ptr<Request>> requests;

    HeldImageLoader() {
        ui::ImageView::setImageLoader([this](const QUrl& url, ui::ImageLoadCompletion done) {
            auto request = std::make_shared<Request>(Request{url, std::move(done)});
            requests.push_back(request);
            return rx::Disposable::create([request] { request->cancelled = true; });
        });
    }
    ~HeldImageLoader() { ui::ImageView::setImageLoader({}); }

    void answer(const QString& url, const QImage& image) {
        for (auto& r : requests)
            if (r->url.toString() == url && r->done) r->done(image);
    }
};

// A picture of the generated kind: a soft two-colour gradient.
inline QImage gradientPicture(int side, QColor from, QColor to) {
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double t = double(x + y) / (2.0 * side);
            image.setPixelColor(x, y, QColor::fromRgbF(from.redF() * (1 - t) + to.redF() * t,
                                                       from.greenF() * (1 - t) + to.greenF() * t,
                                                       from.blueF() * (1 - t) + to.blueF() * t));
        }
    return image;
}

// Grabs a widget; with OXU_SCREENSHOTS=<dir> also writes <name>.png there.
inline QImage shoot(QWidget* widget, const QString& name) {
    QCoreApplication::sendPostedEvents();
    QTest::qWait(350);  // let layout passes and state animations settle
    const QImage image = widget->grab().toImage();
    saveScreenshot(image, name);
    return image;
}
