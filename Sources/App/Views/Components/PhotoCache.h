#pragma once

#include "Models/MessageImage.h"

#include <QImage>

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

// Message photos decoded at the size they are drawn. A photo's bytes are read (from the history
// file when stored) and decoded only when it is not here; the pictures kept are bounded by their
// decoded size, the least recently shown going first. The conversation screen empties the shared
// cache when it goes, so nothing of a photo stays for a conversation that is not open.
// Main thread only.
class PhotoCache {
public:
    static constexpr std::size_t defaultByteLimit = 48u << 20;

    static PhotoCache& shared();
    explicit PhotoCache(std::size_t byteLimit = defaultByteLimit) : byteLimit(byteLimit) {}

    // The photo at most maxWidth pixels wide (its own size when narrower or when maxWidth <= 0),
    // keeping its aspect; nothing when the picture is absent, "", not strict base64 or no image.
    std::optional<QImage> picture(const MessageImage& image, int maxWidth);

    void clear();
    std::size_t bytes() const { return used; }
    std::size_t count() const { return entries.size(); }
    // How many pictures were decoded since the cache was made.
    std::size_t decodes() const { return decoded; }

private:
    struct Entry {
        std::string key;
        std::optional<QImage> picture;
        std::size_t bytes = 0;
    };
    void trim();

    std::size_t byteLimit;
    std::size_t used = 0;
    std::size_t decoded = 0;
    std::list<Entry> entries;  // most recently shown first
    std::unordered_map<std::string, std::list<Entry>::iterator> index;
};
