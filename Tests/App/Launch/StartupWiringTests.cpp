/*
 * Checks the startup wiring of images and ads. After ImageLoading::install, cache lookups and
 * image views must read pictures written straight to ImageCache's disk paths, waiting up to 2000
 * ms for each answer. AdsLaunch must start MobileAds only when consent gathering allows it, and a
 * second launch call must start nothing more. The MobileAds, ConsentInformation and AdsLaunch
 * singletons are reset before each ads case and again at the end, and the tracking prompt is
 * answered at once so consent runs under virtual time.
 */
#include "Ads/MobileAds.h"
#include "Consent/ConsentInformation.h"
#include "EventLoop.h"
#include "Network/ImageCache.h"
#include "Services/AdsLaunch.h"
#include "System/TrackingPermission.h"
#include "Services/ImageLoading.h"
#include "TestEnvironment.h"
#include "Views/Components/ViewHelpers.h"
#include "VirtualTime.h"
#include "Widgets/ImageView.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
// Writes the bytes to the exact file ImageCache::diskPath gives for the address, creating its
// folders first, so a lookup finds them without a download; a failed open ends only this helper,
// not the calling test.
void writeCacheFile(const std::string& url, const QByteArray& bytes) {
    const QString path = ImageCache::diskPath(url);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Encodes a 6 by 4 picture of one colour as PNG bytes in memory; that size is what the image view
// check reads back.
QByteArray pngBytes(QColor color) {
    QImage picture(6, 4, QImage::Format_ARGB32);
    picture.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}
}  // namespace

TEST(StartupWiring, ImageViewsAndTheCacheLookUpReadThePicturesTheCacheKeeps) {
    ImageLoading::install();
    ASSERT_TRUE(ui::ImageView::hasImageLoader());
    const std::string kept = "https://example.invalid/kept.png";
    const std::string broken = "https://example.invalid/broken.png";
    writeCacheFile(kept, pngBytes(Qt::red));
    // These bytes are no picture: the lookup must then report no image and also no error, the same
    // as for an address never cached.
    writeCacheFile(broken, QByteArray("not a picture"));

    struct Case {
        std::string url;
        bool found;
    };
    // Each case pairs an address with whether an image must come back: the valid PNG, the
    // undecodable file, and an address with no file.
    for (const auto& c : {Case{kept, true}, Case{broken, false}, Case{"https://example.invalid/never.png", false}}) {
        SCOPED_TRACE(c.url);
        std::optional<ImageCacheLookup> result;
        // The answer arrives through the callback, possibly later, so the result is polled rather
        // than read at once.
        lookUpCachedImage(QString::fromStdString(c.url), nullptr, [&](const ImageCacheLookup& lookup) { result = lookup; });
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 2000));
        EXPECT_EQ(result->image.has_value(), c.found);
        EXPECT_FALSE(result->error.has_value());
    }

    // An image view given the address shows the kept picture without any network.
    ui::ImageView view;
    bool loaded = false;
    view.setImageURL(QUrl(QString::fromStdString(kept)), [&](const Result<QImage>& image) { loaded = bool(image); });
    ASSERT_TRUE(waitUntil([&] { return loaded; }, 2000));
    // A 6 by 4 image proves the view read the red file written above.
    EXPECT_EQ(view.image().size(), QSize(6, 4));
}

TEST(StartupWiring, AdsStartOnceConsentAllowsThemAndNeverWithoutConsent) {
    struct Case {
        const char* name;
        bool required;
        std::optional<bool> answer;
        bool updateFails;
        int starts;
    };
    // starts is how many MobileAds starts must be counted after each launch call; a failed consent
    // update must start nothing.
    const Case cases[] = {
        {"no consent needed here", false, std::nullopt, false, 1},
        {"consent asked and answered", true, true, false, 1},
        {"the consent information cannot be had", true, std::nullopt, true, 0},
    };
    // The tracking question is answered at once, so consent follows it.
    TrackingPermission::shared().setPrompter(
        [](TrackingPermission::Completion done) { done(TrackingPermission::Status::denied); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh virtual time per case: advance(2) runs whatever consent and launch steps are
        // scheduled within two seconds.
        VirtualTime time;
        MobileAds::shared().reset();
        ConsentInformation::shared().reset();
        // Clears any stored answer so every case begins as a first run.
        ConsentInformation::shared().storeAnswer(ConsentInformation::Answer::none);  // a first run
        AdsLaunch::reset();
        ConsentInformation::TestMode mode;
        mode.required = c.required;
        mode.autoAnswer = c.answer;
        if (c.updateFails) mode.updateError = Error{"Consent", 1, "offline"};
        ConsentInformation::shared().setTestMode(mode);
        QWidget screen;
        AdsLaunch::gatherConsentAndStartAds(&screen);
        time.advance(2);
        EXPECT_EQ(MobileAds::shared().startCount(), c.starts);
        // A second launch path asking again starts nothing more.
        AdsLaunch::gatherConsentAndStartAds(&screen);
        time.advance(2);
        EXPECT_EQ(MobileAds::shared().startCount(), c.starts);
    }
    // The singletons outlive the test, so they and the tracking prompter are put back for later
    // tests.
    MobileAds::shared().reset();
    ConsentInformation::shared().reset();
    AdsLaunch::reset();
    TrackingPermission::shared().setPrompter(nullptr);
}
