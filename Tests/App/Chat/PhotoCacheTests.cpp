/*
 * These tests check PhotoCache, which decodes a message's base64 picture at a drawn width and
 * keeps decoded pictures within a byte bound. The first test checks sizes and the inputs that give
 * no picture; the second counts decodes to show that entries are keyed by photo and width and that
 * the least recently used goes first.
 */
#include "ChatTestSupport.h"

#include "Views/Components/PhotoCache.h"

#include <gtest/gtest.h>

namespace {

// A PNG of the given size and colour, base64-encoded, wrapped as a message picture.
MessageImage photo(int width, int height, Qt::GlobalColor colour = Qt::red) {
    return MessageImage(pngBase64(width, height, colour).toStdString());
}

}  // namespace

// Scaling keeps the aspect: 200 × 100 drawn at 50 shrinks by a quarter to 50 × 25. A smaller
// picture is never enlarged, a width of 0 keeps its own size, and text that is absent, empty,
// loosely encoded or not an image gives no picture.
TEST(PhotoCache, DecodesAtTheDrawnWidthKeepingTheAspect) {
    struct Case {
        const char* name;
        MessageImage image;
        int maxWidth;
        std::optional<QSize> size;
    };
    const std::vector<Case> cases = {
        {"wider than drawn: scaled down", photo(200, 100), 50, QSize(50, 25)},
        {"narrower than drawn: its own size", photo(40, 30), 300, QSize(40, 30)},
        {"no width given: its own size", photo(200, 100), 0, QSize(200, 100)},
        {"no picture", MessageImage(), 100, std::nullopt},
        {"empty text", MessageImage(std::string()), 100, std::nullopt},
        {"not strict base64", MessageImage(std::string("aGVs\nbG8=")), 100, std::nullopt},
        {"base64 of no image", MessageImage(std::string("aGVsbG8=")), 100, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PhotoCache cache;
        const auto picture = cache.picture(c.image, c.maxWidth);
        ASSERT_EQ(picture.has_value(), c.size.has_value());
        if (c.size) EXPECT_EQ(picture->size(), *c.size);
    }
}

TEST(PhotoCache, DecodesEachPhotoOnceAndKeepsWithinItsBound) {
    // 64 × 64 pixels at 4 bytes each is 16384 bytes, so the bound holds three such pictures.
    const std::size_t one = 64 * 64 * 4;  // a 64 × 64 picture decoded
    PhotoCache cache(3 * one);
    std::vector<MessageImage> photos;
    for (int i = 0; i < 5; ++i) photos.push_back(photo(64, 64, i % 2 ? Qt::blue : Qt::green));

    cache.picture(photos[0], 64);
    cache.picture(photos[0], 64);
    EXPECT_EQ(cache.decodes(), 1u) << "shown again: not decoded again";
    cache.picture(photos[0], 32);
    EXPECT_EQ(cache.decodes(), 2u) << "another drawn width is another picture";

    // Five pictures in a bound of three force evictions; photos[0] at 64 is the least recently
    // used, photos[4] the most recent.
    for (const auto& p : photos) cache.picture(p, 64);
    EXPECT_LE(cache.bytes(), 3 * one);
    const auto decodes = cache.decodes();
    cache.picture(photos[4], 64);
    EXPECT_EQ(cache.decodes(), decodes) << "the most recent stays";
    cache.picture(photos[0], 64);
    EXPECT_EQ(cache.decodes(), decodes + 1) << "the least recent went";

    cache.clear();
    EXPECT_EQ(cache.bytes(), 0u);
    EXPECT_EQ(cache.count(), 0u);
}
