/*
 * Tests the image cache and the image requester against the loopback backend, whose image job is
 * driven through the shared HTTP client until it yields a picture URL. The cache must fetch a
 * picture once, then serve it from memory and from a disk file named by the SHA-256 hex of its
 * URL, and must refuse non-http, non-image, missing and oversized sources without leaving a file;
 * the requester must deliver only its latest load.
 */
#include "EventLoop.h"
#include "LoopbackBackend.h"
#include "Network/HttpClient.h"
#include "Network/ImageCache.h"
#include "PngFixtures.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Starts an image job and polls it through so that its picture exists.
std::string pictureUrl(LoopbackBackend& backend) {
    std::optional<Result<HttpResponse>> out;
    // Each call resets out and waits for the reply, then reads it as JSON, assuming the request
    // succeeded.
    auto send = [&](HttpRequest r) {
        out.reset();
        HttpClient::shared().send(r, [&](Result<HttpResponse> x) { out = std::move(x); });
        waitUntil([&] { return out.has_value(); });
        return out->value().json().value();
    };
    Json job = send(HttpRequest::post(backend.url("/flux"), {{"Authorization", "Bearer t"}}, R"({"input":{"prompt":"p"}})"));
    Json state = Json::object();
    // Polls the job's get URL at most five times, stopping once the status reads succeeded; the
    // picture is the first entry of output.
    for (int i = 0; i < 5 && state.value("status", "") != "succeeded"; ++i) {
        state = send(HttpRequest::get(job["urls"]["get"].get<std::string>(), {{"Authorization", "Bearer t"}}));
    }
    return state["output"][0].get<std::string>();
}

std::optional<Result<QImage>> loadAndWait(ImageCache& cache, const std::string& url) {
    std::optional<Result<QImage>> out;
    cache.load(url, [&](Result<QImage> r) { out = std::move(r); });
    waitUntil([&] { return out.has_value(); });
    return out;
}

}  // namespace

TEST(ImageCache, LoadsOnceThenServesFromMemoryAndDisk) {
    LoopbackBackend backend;
    const std::string url = pictureUrl(backend);
    // Clears the job's requests so the count below covers only the picture fetch.
    backend.clearRequests();
    ImageCache cache;
    auto first = loadAndWait(cache, url);
    ASSERT_TRUE(first && first->ok());
    EXPECT_EQ(first->value().size(), QSize(256, 256));
    EXPECT_EQ(backend.requests().size(), 1u);

    const QString path = ImageCache::diskPath(url);
    EXPECT_EQ(QFileInfo(path).fileName(),
              QString::fromLatin1(QCryptographicHash::hash(QByteArray::fromStdString(url), QCryptographicHash::Sha256).toHex()));
    EXPECT_TRUE(QFileInfo::exists(path));

    ASSERT_TRUE(loadAndWait(cache, url)->ok());  // memory
    // A new cache starts with an empty memory, and stopping the server leaves the disk file as the
    // only source.
    ImageCache fresh;                             // disk, with the server gone
    backend.stop();
    auto fromDisk = loadAndWait(fresh, url);
    ASSERT_TRUE(fromDisk && fromDisk->ok());
    EXPECT_EQ(fromDisk->value().size(), QSize(256, 256));
}

TEST(ImageCache, RefusesWhatIsNotASafePicture) {
    LoopbackBackend backend;
    const std::string picture = pictureUrl(backend);
    ImageCache cache;
    struct Case {
        const char* name;
        std::string url;
        std::size_t limit;
    };
    for (const auto& c : std::vector<Case>{{"not http", "file:///etc/hostname", ImageCache::defaultMaxBytes},
                                           {"not an image", backend.url("/config"), ImageCache::defaultMaxBytes},
                                           {"missing", backend.url("/images/none.png"), ImageCache::defaultMaxBytes},
                                           {"too large", picture, 1000}}) {
        SCOPED_TRACE(c.name);
        cache.setMaxBytes(c.limit);
        auto r = loadAndWait(cache, c.url);
        ASSERT_TRUE(r.has_value());
        EXPECT_FALSE(r->ok());
        // No refused load may leave a file behind.
        EXPECT_FALSE(QFileInfo::exists(ImageCache::diskPath(c.url)));
    }
    // A PNG that claims an absurd size is refused by the allocation limit, not decoded.
    EXPECT_FALSE(ImageCache::decode(QByteArray::fromStdString(pngClaimingSize(65536, 65536))).ok());
    EXPECT_TRUE(ImageCache::decode(QByteArray::fromStdString(pngClaimingSize(1, 1))).ok());
}

TEST(ImageCache, AReusedRequesterOnlyGetsItsLatestPicture) {
    LoopbackBackend backend;
    const std::string first = pictureUrl(backend);
    const std::string second = pictureUrl(backend);
    // Delays image answers by 300 so both loads are in flight at the same time.
    backend.setFault("/images", RouteFault{0, "", 300});
    ImageRequester requester;
    std::vector<std::string> delivered;
    requester.load(first, [&](Result<QImage>) { delivered.push_back(first); });
    requester.load(second, [&](Result<QImage>) { delivered.push_back(second); });
    waitUntil([&] { return !delivered.empty(); });
    // Waits past the delay so any late delivery for the first URL would show up.
    waitUntil([] { return false; }, 500);
    EXPECT_EQ(delivered, std::vector<std::string>{second});
}
