/*
 * Checks the styling helpers: font scaling with screen width, the colour palette, URL filtering,
 * character-aware prefixes, the timed typing effect, scroll helpers on empty tables and the image
 * show and save helpers. Tests that depend on time use VirtualTime, so schedules advance only by
 * explicit steps. The image tests swap in an ImageView loader that calls its completion inside the
 * call itself. They clear it at the end so later tests do not inherit it.
 */
#include "EventLoop.h"
#include "VirtualTime.h"
#include "Views/Components/AppColor.h"
#include "Views/Components/AppFont.h"
#include "Views/Components/DesignScale.h"
#include "Views/Components/StringPrefix.h"
#include "Views/Components/ViewHelpers.h"
#include "Widgets/Screen.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {
// Converts points to pixels at the primary screen's logical DPI; at 72 dpi, 18 pt is 18 px.
double pixelsOf(const QFont& font) {
    return font.pointSizeF() * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72.0;
}
// Sets the shared screen's width override for the guard's lifetime and writes 0 when it ends, so
// each loop iteration runs at its own width.
struct WidthOverride {
    explicit WidthOverride(double w) { ui::Screen::shared().overrideWidth(w); }
    ~WidthOverride() { ui::Screen::shared().overrideWidth(0); }
};
}  // namespace

TEST(AppFont, ScalesWithTheScreenWidthAndKeepsTheWeightInTheFallback) {
    struct Case {
        double width;
        int size;
        double pixels;
    };
    // The scale is width / 393, capped at maximumDesignScale. So 430 gives 18 × 430 / 393 ≈ 19.69
    // pixels, 320 gives 10 × 320 / 393 ≈ 8.14, and 1920 hits the cap.
    for (auto [width, size, pixels] : {Case{393, 18, 18}, Case{430, 18, 18 * 430.0 / 393}, Case{320, 10, 10 * 320.0 / 393},
                                       Case{1920, 18, 18 * maximumDesignScale}}) {
        SCOPED_TRACE(width);
        WidthOverride screen(width);
        EXPECT_DOUBLE_EQ(designScale(), std::min(width / 393, maximumDesignScale));
        // Pixels rather than points are compared, so the check holds at any logical DPI.
        EXPECT_NEAR(pixelsOf(appFont(size, FontWeight::bold)), pixels, 0.01);
    }
    // "Bookerly" is not installed here: the fallback families carry colour emoji.
    const QFont font = appFont(16, FontWeight::bold);
    EXPECT_EQ(font.families(), (QStringList{QStringLiteral("Roboto"), QStringLiteral("Noto Color Emoji")}));
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_EQ(fontWeightSuffix(FontWeight::semiBold), QStringLiteral("SemiBold"));
    EXPECT_EQ(fontWeightSuffix(FontWeight::extraBold), QStringLiteral("ExtraBold"));
}

TEST(AppColor, PaletteValues) {
    struct Case {
        QColor color;
        int r, g, b;
    };
    const Case cases[] = {
        {AppColor::popupBackground, 250, 245, 234}, {AppColor::surface, 245, 238, 223},
        {AppColor::separator, 226, 213, 189},       {AppColor::accent, 218, 119, 87},
        {AppColor::primaryText, 0, 0, 0},           {AppColor::secondaryText, 103, 91, 91},
        {AppColor::placeholder, 153, 138, 138},     {AppColor::dragHandle, 148, 148, 152},
        {AppColor::screenBackground, 250, 245, 234}, {AppColor::cellBackground, 245, 238, 223},
        {AppColor::line, 242, 232, 213},            {AppColor::messageBorder, 133, 133, 133},
        {AppColor::titleText, 0, 0, 0},             {AppColor::subtitleText, 103, 91, 91},
    };
    // Each colour must match its RGB exactly and be fully opaque, so a translucent value with the
    // right channels still fails.
    for (const Case& c : cases) {
        EXPECT_EQ(c.color, QColor(c.r, c.g, c.b));
        EXPECT_EQ(c.color.alpha(), 255);
    }
}

TEST(CanOpenURLString, OnlyWebAddressesWithAHost) {
    struct Case {
        const char* text;
        bool opens;
    };
    // Only the http and https addresses with a host are expected to open. The empty string, plain
    // text, data, file, javascript and mailto forms, and a scheme with no host, are all expected
    // to fail.
    for (auto [text, opens] : {Case{"https://example.org/a.png", true}, Case{"http://localhost:8080/x", true},
                               Case{"", false}, Case{"not a url", false}, Case{"iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB", false},
                               Case{"data:image/png;base64,iVBORw0KGgo=", false}, Case{"file:///etc/passwd", false},
                               Case{"javascript:alert(1)", false}, Case{"https://", false}, Case{"mailto:a@b.c", false}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(canOpenURLString(QString::fromLatin1(text)), opens);
    }
}

TEST(PrefixCharacters, CountsUserPerceivedCharacters) {
    struct Case {
        const char* text;
        int count;
        const char* prefix;
    };
    // Counts are in user-perceived characters, so the thumbs-up with its skin-tone modifier counts
    // as one and 2 stops before x. Zero or a negative count gives an empty prefix; a count past
    // the end gives the whole text.
    for (auto [text, count, prefix] : {Case{"hello", 0, ""}, Case{"hello", 3, "hel"}, Case{"hi", 10, "hi"},
                                       Case{"hi", -2, ""}, Case{"👍🏽👋x", 2, "👍🏽👋"}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(prefixCharacters(std::string(text), count), std::string(prefix));
    }
}

TEST(TypeText, CharactersFireOnTheirScheduleWithAPauseAfterPunctuation) {
    VirtualTime time;
    ui::Label label;
    typeText(&label, QStringLiteral("ab,cd"), 0.1, 1.0);
    struct Step {
        double at;
        const char* shown;
    };
    // characters at 0, 0.03, 0.06 (the comma), then 0.09 + 0.1 and 0.12 + 0.1, all after 1.0 s
    double now = 0;
    // Each step advances to just past its time, so a character due at that moment is shown. The
    // 0.99 step checks that nothing appears before the 1.0 s delay.
    for (auto [at, shown] : {Step{0.99, ""}, Step{1.0, "a"}, Step{1.03, "ab"}, Step{1.06, "ab,"}, Step{1.18, "ab,"},
                             Step{1.19, "ab,c"}, Step{1.22, "ab,cd"}}) {
        // The 1e-9 nudge keeps float sums such as 1.03 from landing a hair before their due time.
        // now records the nudged time, so the nudges do not accumulate.
        time.advance(at - now + 1e-9);
        now = at + 1e-9;
        SCOPED_TRACE(at);
        EXPECT_EQ(label.text(), QString::fromLatin1(shown));
    }
    // Typed in 32-point bold, kerned but for the last character.
    const ui::TextAttributes first = label.attributedText().attributesAt(0);
    ASSERT_TRUE(first.font.has_value());
    EXPECT_EQ(first.font->weight(), QFont::Bold);
    // value_or(0) turns a missing kerning into a failed comparison with 1.0.
    EXPECT_EQ(first.kerning.value_or(0), 1.0);
    // Index 4 is the last character of the five-character text.
    EXPECT_FALSE(label.attributedText().attributesAt(4).kerning.has_value());
}

// With zero sections, and then with sections whose last one is empty, both scroll helpers must
// leave contentOffset at 0.
TEST(ScrollHelpers, EmptyTablesStayPut) {
    VirtualTime time;
    struct Empty : ui::TableViewDataSource {
        int sections = 0;
        int numberOfSections(ui::TableView&) override { return sections; }
        int numberOfRows(ui::TableView&, int) override { return 0; }
        // cellForRow returns null; no section has rows, so it is never asked for a cell.
        ui::TableViewCell* cellForRow(ui::TableView&, const ui::IndexPath&) override { return nullptr; }
    } source;
    ui::TableView table;
    table.resize(200, 200);
    table.setDataSource(&source);
    scrollToBottom(&table, true);
    // runUntilIdle drains the scroll and anything it scheduled before the offset is read.
    time.runUntilIdle();
    EXPECT_EQ(table.contentOffset(), 0);
    source.sections = 2;  // the last section has no row
    table.reloadData();
    scrollToLastRow(&table);
    time.runUntilIdle();
    EXPECT_EQ(table.contentOffset(), 0);
}

TEST(ImageHelpers, CachedImagesShowWithoutALoadAndMissesLoadTheURL) {
    int loads = 0;
    ui::ImageView::setImageLoader([&](const QUrl&, ui::ImageLoadCompletion done) {
        ++loads;
        QImage img(2, 2, QImage::Format_ARGB32);
        img.fill(Qt::green);
        done(img);
        return rx::Disposable::empty();
    });
    ui::ImageView view;
    QImage cached(5, 5, QImage::Format_ARGB32);
    cached.fill(Qt::blue);
    const QUrl url(QStringLiteral("https://example.org/avatar.png"));
    // A cache hit is shown directly and the loader is never called.
    showCachedOrDownloadedImage(ImageCacheLookup{cached, std::nullopt}, &view, url.toString(), url);
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(view.image().size(), QSize(5, 5));
    // An empty lookup, with neither image nor error, falls through to the loader, which sets the
    // 2×2 green image.
    showCachedOrDownloadedImage(ImageCacheLookup{}, &view, url.toString(), url);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(view.image().pixelColor(0, 0), QColor(Qt::green));
    showCachedOrDownloadedImage(ImageCacheLookup{std::nullopt, Error{"cache", 1, "broken"}}, &view, url.toString(), url);
    EXPECT_EQ(view.image().pixelColor(0, 0), QColor(Qt::green));  // a failed lookup changes nothing
    ui::ImageView::setImageLoader({});
}

TEST(ImageHelpers, SavesUnderANameOfOurOwnAndNeverAnEmptyPicture) {
    QObject owner;
    ui::ImageView view;
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(Qt::red);
    view.setImage(img);
    std::optional<Result<QString>> outcome;
    // With no address, the image already in the view is saved.
    saveImageToPhotos(std::nullopt, &view, &owner, [&](const Result<QString>& r) { outcome = r; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->ok()) << outcome->error().message;
    const QFileInfo saved(outcome->value());
    EXPECT_EQ(saved.dir().absolutePath(), QDir(picturesFolder()).absolutePath());
    EXPECT_TRUE(saved.fileName().startsWith(QStringLiteral("OXU-")));
    EXPECT_EQ(QImage(saved.filePath()).size(), QSize(8, 8));

    // Through an address the picture is loaded first; the address never names the file.
    ui::ImageView::setImageLoader([&](const QUrl&, ui::ImageLoadCompletion done) {
        done(img);
        return rx::Disposable::empty();
    });
    outcome.reset();
    // The dot-dot segments check that the address cannot steer the file out of the pictures folder
    // or into its name.
    saveImageToPhotos(QStringLiteral("https://example.org/../../evil.png"), &view, &owner,
                      [&](const Result<QString>& r) { outcome = r; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(QFileInfo(outcome->value()).fileName().contains(QStringLiteral("evil")));
    EXPECT_EQ(QFileInfo(outcome->value()).dir().absolutePath(), QDir(picturesFolder()).absolutePath());
    ui::ImageView::setImageLoader({});

    outcome.reset();
    ui::ImageView empty;
    // An ImageView with no image produces no outcome after one round of event processing.
    saveImageToPhotos(std::nullopt, &empty, &owner, [&](const Result<QString>& r) { outcome = r; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome.has_value());
}
