#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Decodes standard base64 text (no line breaks, no foreign characters, padding as written)
// into an image. Nothing when the text is empty, not strict base64, or not image bytes.
std::optional<QImage> imageFromBase64(const QString& base64);
