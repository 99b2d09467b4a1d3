/*
 * Exercises the widget kit: a throttled button tap stream, the icon registry's symbols and images,
 * rounded-corner clipping, image loading through a pluggable loader and from base64, the spring
 * curve and spring-in animation, a timed toast, and the screen's design scale. The time-driven
 * tests build a VirtualTime first and move its clock with advance(), so throttle windows and toast
 * timers fire at exact virtual instants rather than in real time. The tests that replace a
 * process-wide hook (the image loader, the main window) reset it at the end, so later tests see
 * the default.
 */
#include "VirtualTime.h"
#include "EventLoop.h"
#include "Widgets/ActivityIndicator.h"
#include "Widgets/Screen.h"
#include "Widgets/Button.h"
#include "Widgets/IconRegistry.h"
#include "Widgets/ImageView.h"
#include "Widgets/Spring.h"
#include "Widgets/Toast.h"
#include "Widgets/View.h"

#include <QBuffer>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

// Traces one throttle window: the tap at t=0 passes at once and opens a 0.3 s window. The taps at
// 0.1 and 0.2 are held, and only the latest of them is emitted when the window closes at 0.3. So
// the second recorded time is exactly 0.3 after the first.
TEST(Button, ThrottledTapsPassTheFirstAndTheLatestOfABurst) {
    VirtualTime time;
    ui::Button button;
    button.setTitle(QStringLiteral("Send"));
    button.resize(80, 40);
    button.show();
    std::vector<double> taps;
    rx::DisposeBag bag;
    // Each emission records the virtual clock's time, so the gaps between emissions can be
    // checked. The bag ends the subscription when the test ends.
    ui::throttledTap(&button).subscribe([&](const Unit&) { taps.push_back(time.scheduler->now()); }).disposedBy(bag);

    QTest::mouseClick(&button, Qt::LeftButton);  // t = 0: passes at once
    time.advance(0.1);
    QTest::mouseClick(&button, Qt::LeftButton);
    time.advance(0.1);
    QTest::mouseClick(&button, Qt::LeftButton);  // the latest of the window
    // At t=0.2 the window is still open, so the held tap has not been emitted yet.
    EXPECT_EQ(taps.size(), 1u);
    time.advance(0.1);  // the window ends at 0.3
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_NEAR(taps[1] - taps[0], 0.3, 1e-9);
    // After a quiet second the window has lapsed, so the next tap starts a fresh burst.
    time.advance(1.0);
    QTest::mouseClick(&button, Qt::LeftButton);  // a new burst passes at once again
    EXPECT_EQ(taps.size(), 3u);

    // A disabled button produces no click, so nothing is held, and advancing the clock emits
    // nothing.
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    time.advance(1.0);
    EXPECT_EQ(taps.size(), 3u);
}

TEST(IconRegistry, KnowsEverySymbolTheScreensNameAndTintsThem) {
    auto& icons = ui::IconRegistry::shared();
    const char* symbols[] = {"chevron.left", "chevron.right", "chevron.down", "chevron.right.2", "ellipsis",
                             "speaker.wave.2", "speaker.slash", "square.and.pencil", "plus", "trash", "mic", "mic.fill",
                             "photo", "camera", "doc.on.doc", "square.and.arrow.up", "square.and.arrow.up.fill",
                             "square.and.arrow.down", "pencil", "pencil.line", "arrow.down.to.line", "arrow.up", "xmark",
                             "xmark.circle.fill", "checkmark", "hare", "brain", "text.quote", "photo.on.rectangle.angled",
                             "photo.badge.arrow.down.fill", "text.bubble", "text.bubble.fill", "gearshape",
                             "gearshape.fill", "line.3.horizontal", "star.fill", "square.fill", "tray", "waveform",
                             "iphone.gen3.radiowaves.left.and.right"};
    // The name is streamed into the failure message, so a missing entry is named in the output.
    for (const char* name : symbols) EXPECT_TRUE(icons.hasSymbol(QString::fromLatin1(name))) << name;
    const char* images[] = {"LaunchImage", "tabbar_home", "app_icon_1", "app_icon_2", "AppIcon_1", "AppIcon_2",
                            "ic_close_image", "ic_microphone", "icon_send_enable", "icon_send_disable",
                            "image_message_empty", "icon_next", "icon_setting", "iconAppPicked", "rating_stars"};
    for (const char* name : images) EXPECT_TRUE(icons.hasImage(QString::fromLatin1(name))) << name;

    // An unknown symbol or image name gives a null result rather than a fallback picture.
    EXPECT_TRUE(icons.symbol(QStringLiteral("no.such.symbol"), 20, Qt::black).isNull());
    EXPECT_TRUE(icons.image(QStringLiteral("no_such_image"), {20, 20}).isNull());

    // The square is filled: its middle takes the tint exactly, its corners stay clear.
    const QImage square = icons.symbol(QStringLiteral("square.fill"), 24, QColor(218, 119, 87), ui::SymbolWeight::medium, 1.0).toImage();
    // At size 24 the centre pixel is (12, 12). It must equal the tint exactly, so any blending or
    // shift of the colour fails here.
    EXPECT_EQ(square.pixelColor(12, 12), QColor(218, 119, 87));
    EXPECT_EQ(square.pixelColor(0, 0).alpha(), 0);
}

// A white host holds a card with a 30 px corner radius that clips a full-size red child. The host
// is then grabbed and sampled outside the curve, inside it and on the arc.
TEST(View, RoundedCornersClipSubviewsWithSoftEdges) {
    QWidget host;
    host.resize(100, 100);
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::white);
    host.setPalette(pal);
    host.setAutoFillBackground(true);
    auto* card = new ui::View(&host);
    card->setGeometry(0, 0, 100, 100);
    card->setCornerRadius(30);
    card->setClipsToBounds(true);
    auto* fill = new ui::View(card);
    fill->setBackgroundColor(Qt::red);
    fill->setGeometry(0, 0, 100, 100);
    const QImage shot = host.grab().toImage();
    EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::white));    // outside the curve: the host shows
    EXPECT_EQ(shot.pixelColor(50, 50), QColor(Qt::red));    // inside: the child
    // On the curve itself the colour is a blend (antialiased), not one or the other.
    bool blended = false;
    // The corner arc is centred at (30, 30) with radius 30, so it crosses the diagonal near (8.8,
    // 8.8), inside the range 5 to 14. The loop stops at the first pixel that is neither pure white
    // nor pure red, which can only exist if the clip edge is antialiased.
    for (int i = 5; i < 15 && !blended; ++i) {
        const QColor c = shot.pixelColor(i, i);
        blended = c != QColor(Qt::white) && c != QColor(Qt::red);
    }
    EXPECT_TRUE(blended);

    // With clipping off, the red child covers the corner, which shows that the white at (1, 1)
    // came from the clip alone.
    card->setClipsToBounds(false);
    EXPECT_EQ(host.grab().toImage().pixelColor(1, 1), QColor(Qt::red));
}

// The fake loader fetches nothing. It records each request's URL, its completion and a disposable
// handle, so the test decides when each load completes and with what image.
TEST(ImageView, LoadsThroughThePluggedLoaderAndCancelsAReplacedLoad) {
    struct Pending {
        QUrl url;
        ui::ImageLoadCompletion done;
        rx::Disposable handle;
    };
    std::vector<Pending> pending;
    ui::ImageView::setImageLoader([&](const QUrl& url, ui::ImageLoadCompletion done) {
        auto handle = rx::Disposable::create({});
        pending.push_back({url, done, handle});
        return handle;
    });
    ui::ImageView view;
    int firstCalls = 0;
    view.setImageURL(QUrl(QStringLiteral("https://example.org/a.png")), [&](const Result<QImage>&) { ++firstCalls; });
    view.setImageURL(QUrl(QStringLiteral("https://example.org/b.png")));
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_TRUE(pending[0].handle.isDisposed());  // the first load was cancelled
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    pending[0].done(red);  // a late answer for the replaced load is ignored
    EXPECT_EQ(firstCalls, 0);
    EXPECT_TRUE(view.image().isNull());
    pending[1].done(red);
    EXPECT_EQ(view.image().pixelColor(0, 0), QColor(Qt::red));

    view.setImageNamed(QStringLiteral("icon_send_enable"));  // a new image cancels nothing pending now
    EXPECT_FALSE(view.image().isNull());
    // Resets the process-wide loader, so later tests do not call into a lambda holding references
    // to this test's locals.
    ui::ImageView::setImageLoader({});
}

// Encodes a 3x2 blue PNG in memory and feeds its base64 text to the view, then checks the decoded
// size. Text that does not decode to an image makes setBase64 return false.
TEST(ImageView, DecodesBase64AndRejectsText) {
    QImage png(3, 2, QImage::Format_ARGB32);
    png.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    ui::ImageView view;
    EXPECT_TRUE(view.setBase64(QString::fromLatin1(bytes.toBase64())));
    EXPECT_EQ(view.image().size(), QSize(3, 2));
    EXPECT_FALSE(view.setBase64(QStringLiteral("not an image")));
    // A failed decode also clears the image shown before, rather than keeping it.
    EXPECT_TRUE(view.image().isNull());
}

// The curve is pinned at 0 at t=0 and at 1 at the duration, 0.6. Sampling every 5 ms finds the
// peak: with 0.3 and 5 as the last arguments it must pass 1.2, while with 0.95 and 0 it must stay
// under 1.01.
TEST(Spring, StartsAtZeroOvershootsWithLowDampingAndSettles) {
    EXPECT_EQ(ui::springProgress(0, 0.6, 0.3, 5), 0);
    EXPECT_EQ(ui::springProgress(0.6, 0.6, 0.3, 5), 1);
    double peak = 0;
    for (double t = 0; t < 0.6; t += 0.005) peak = std::max(peak, ui::springProgress(t, 0.6, 0.3, 5));
    EXPECT_GT(peak, 1.2);  // a bouncy card
    // Ten ms before the end the value must already be within 0.01 of 1, so the curve settles
    // rather than jumping to 1 at the end.
    EXPECT_NEAR(ui::springProgress(0.59, 0.6, 0.3, 5), 1.0, 0.01);
    // Critically damped-ish springs do not bounce much.
    double calm = 0;
    for (double t = 0; t < 0.6; t += 0.005) calm = std::max(calm, ui::springProgress(t, 0.6, 0.95, 0));
    EXPECT_LT(calm, 1.01);
}

// In a 393x852 host the toast must be centred exactly across and within one pixel down, which
// leaves room for rounding of an odd height.
TEST(Toast, ShowsCentredAndGoesAfterHalfASecond) {
    VirtualTime time;
    QWidget host;
    host.resize(393, 852);
    QPointer<QWidget> toast = ui::Toast::show(&host, QStringLiteral("Copied"));
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->geometry().center().x(), host.rect().center().x());
    EXPECT_NEAR(toast->geometry().center().y(), host.rect().center().y(), 1);
    // Removal is a deferred delete, so after each clock step the posted DeferredDelete events are
    // delivered by hand. At 0.49 s the toast still exists; at 0.51 s its QPointer has been
    // cleared.
    time.advance(0.49);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(toast);
    time.advance(0.02);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(toast);
}

// springIn sets alpha to 0 at once but leaves the card shown. waitUntil spins the real event loop
// for up to 3000 ms until the completion callback runs, and alpha is 1 again after it.
TEST(Spring, TheCardIsHiddenUnderItsSnapshotUntilTheSpringSettles) {
    QWidget host;
    host.resize(300, 300);
    auto* card = new ui::View(&host);
    card->setBackgroundColor(Qt::white);
    card->setGeometry(50, 50, 200, 120);
    host.show();
    bool done = false;
    ui::springIn(card, 0.8, 0.6, 0.3, 5, [&] { done = true; });
    EXPECT_EQ(card->alpha(), 0.0);
    EXPECT_FALSE(card->isHidden());  // still there, taking taps
    ASSERT_TRUE(waitUntil([&] { return done; }, 3000));
    EXPECT_EQ(card->alpha(), 1.0);
}

// Setting the main window makes the shared Screen follow that window's width. A new window is
// 393x852, the width at which designScale is 1. Resizing it to 430 wide gives 430/393, about
// 1.094, and pushes 430 through widthRelay.
TEST(Screen, DesignScaleFollowsTheWindowWidth) {
    ui::Window window;
    ui::Screen::shared().setMainWindow(&window);
    std::vector<double> widths;
    rx::DisposeBag bag;
    ui::Screen::shared().widthRelay().asObservable().subscribe([&](double w) { widths.push_back(w); }).disposedBy(bag);
    EXPECT_EQ(window.size(), QSize(393, 852));
    EXPECT_DOUBLE_EQ(ui::Screen::shared().designScale(), 1.0);
    window.resize(430, 900);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(ui::Screen::shared().designScale(), 430.0 / 393.0);
    EXPECT_EQ(widths.back(), 430);
    // Detaches the shared Screen from the window before that local window is destroyed at the end
    // of the test.
    ui::Screen::shared().setMainWindow(nullptr);
}
