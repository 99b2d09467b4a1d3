#include "Base64Image.h"

#include <QByteArray>

std::optional<QImage> imageFromBase64(const QString& base64) {
    if (base64.isEmpty()) return std::nullopt;
    // Strict: a photo stored by the app never holds a line break, so text that does is not ours.
    for (const QChar c : base64) {
        const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                             c == u'+' || c == u'/' || c == u'=';
        if (!allowed) return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
    QImage image;
    if (!image.loadFromData(decoded.decoded) || image.isNull()) return std::nullopt;
    return image;
}
