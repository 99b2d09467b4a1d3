#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

// Where the bytes of a stored photo are read from. The history store makes these: a photo is
// read when something shows or sends it, never kept with its message.
class ImageSource {
public:
    virtual ~ImageSource() = default;
    // The picture's text, or nothing when it can no longer be read (its message was cut or its
    // chat deleted since).
    virtual std::optional<std::string> read() const = 0;
};

// A message's picture: a photo as base64 PNG text or the address of a generated picture, read
// the way a std::optional<std::string> is. Absent and empty differ (messages migrated from older
// files carry an empty text).
//
// A short text is held with the message. A photo read from the history is held only as a
// reference: size() and key() cost nothing, text() reads the bytes each time it is called, so a
// caller that needs them again keeps what it got (or a decoded picture, see PhotoCache).
class MessageImage {
public:
    MessageImage() = default;
    MessageImage(std::nullopt_t) {}
    MessageImage(std::string text);
    MessageImage(const char* text) : MessageImage(std::string(text)) {}
    MessageImage(const std::optional<std::string>& text);
    // A stored picture of `size` characters; `key` names these bytes for caches in this process.
    MessageImage(std::shared_ptr<const ImageSource> source, std::size_t size, std::string key);

    bool has_value() const { return present; }
    explicit operator bool() const { return present; }
    // Present and not "" (an empty text is no picture).
    bool hasText() const { return present && length > 0; }
    // The text's length in characters, without reading a stored photo.
    std::size_t size() const { return length; }
    // Whether the bytes stay in the history file until text() reads them.
    bool isStored() const { return source != nullptr; }

    // The text (read from the history now when stored), or nothing when absent or unreadable.
    std::optional<std::string> text() const;
    // The held text of a short picture (an address, ""), without reading anything; nothing for a
    // stored photo or no picture.
    const std::string* heldText() const { return inlineText.get(); }

    // Stays the same for the same bytes within this process: a cache key for decoded pictures.
    const std::string& key() const { return cacheKey; }

    // Equal presence and equal text (a stored photo is read to compare unless both name the same
    // stored bytes).
    bool operator==(const MessageImage& other) const;
    bool operator==(const std::optional<std::string>& other) const;
    bool operator==(const std::string& other) const { return *this == std::optional<std::string>(other); }

private:
    bool present = false;
    std::size_t length = 0;
    std::shared_ptr<const std::string> inlineText;
    std::shared_ptr<const ImageSource> source;
    std::string cacheKey;
};
