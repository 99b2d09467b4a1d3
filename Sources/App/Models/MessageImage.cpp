/*
 * Implements a message picture that holds either its own text or a reader for stored bytes, plus a
 * key for this process. Presence, length and key are fixed at construction, so size checks and key
 * matches can answer without reading a stored photo.
 */
#include "MessageImage.h"

#include <atomic>

namespace {

std::string nextInlineKey() {
    static std::atomic<unsigned long long> serial{0};
    // Each held text gets a new key ("held:1", "held:2", and so on), so two equal texts never
    // share one.
    return "held:" + std::to_string(++serial);
}

}  // namespace

MessageImage::MessageImage(std::string text)
    : present(true),
      length(text.size()),
      inlineText(std::make_shared<const std::string>(std::move(text))),
      cacheKey(nextInlineKey()) {}

MessageImage::MessageImage(const std::optional<std::string>& text) {
    // nullopt leaves the default, an absent picture.
    if (text) *this = MessageImage(*text);
}

MessageImage::MessageImage(std::shared_ptr<const ImageSource> source, std::size_t size, std::string key)
    : present(true), length(size), source(std::move(source)), cacheKey(std::move(key)) {}

std::optional<std::string> MessageImage::text() const {
    if (!present) return std::nullopt;
    if (inlineText) return *inlineText;
    if (source) return source->read();
    // A present picture with neither holder reads as empty text.
    return std::string();
}

bool MessageImage::operator==(const MessageImage& other) const {
    if (present != other.present) return false;
    if (!present) return true;
    if (length != other.length) return false;
    // Two held texts compare directly, with nothing read.
    if (inlineText && other.inlineText) return *inlineText == *other.inlineText;
    // Stored photos with one key are the same bytes of the same file.
    if (source && other.source && cacheKey == other.cacheKey) return true;
    return text() == other.text();
}

bool MessageImage::operator==(const std::optional<std::string>& other) const {
    if (present != other.has_value()) return false;
    if (!present) return true;
    // A length mismatch answers without reading a stored photo.
    if (length != other->size()) return false;
    return text() == other;
}
