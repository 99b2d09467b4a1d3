// The emoji picker at two catalogue sizes: the whole system catalogue (about 1,900 emoji) and
// its first 100. Opening to the first painted frame and one search keystroke should cost about
// the same at both sizes (the grid paints only the rows in view; search walks a sorted index),
// and scrolling through the whole catalogue paints only the cells in view.
#include "BenchSupport.h"

#include "Emoji/EmojiCatalogue.h"
#include "Emoji/EmojiGlyphCache.h"
#include "Emoji/EmojiGridView.h"
#include "Emoji/EmojiPickerViewController.h"
#include "Widgets/Screen.h"

#include <QApplication>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

void waitForGlyphs() {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!EmojiGlyphCache::shared().isIdle() && Clock::now() < deadline) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double micros(Clock::time_point start) { return std::chrono::duration<double, std::micro>(Clock::now() - start).count(); }

struct Host {
    ui::Window window;
    ui::ViewController* root = new ui::ViewController;
    Host() {
        window.setRootView(root);
        window.show();
        QCoreApplication::processEvents();
    }
};

// Present, lay out and paint once; the picker stays open.
EmojiPickerViewController* openPicker(Host& host, const std::shared_ptr<const EmojiCatalogue>& catalogue, double* elapsed) {
    const auto start = Clock::now();
    auto* picker = new EmojiPickerViewController({}, {}, {}, catalogue);
    host.root->present(picker, false);
    host.window.repaint();
    *elapsed = micros(start);
    return picker;
}

// Dismissed and deleted, with the glyphs it queued drawn: nothing of this picker is left to run
// inside the next one's timing.
void closePicker(Host& host) {
    host.root->dismiss(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    waitForGlyphs();
    QCoreApplication::processEvents();
}

double medianOpen(Host& host, const std::shared_ptr<const EmojiCatalogue>& catalogue, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        double elapsed = 0;
        openPicker(host, catalogue, &elapsed);
        times.push_back(elapsed);
        closePicker(host);
    }
    return benchsupport::median(std::move(times));
}

// One round of typed searches in a picker opened for it (the opening is not counted): each
// keystroke's time is added to `times`.
void keystrokeRound(Host& host, const std::shared_ptr<const EmojiCatalogue>& catalogue, std::vector<double>& times) {
    double unused = 0;
    EmojiPickerViewController* picker = openPicker(host, catalogue, &unused);
    const QStringList typed = {QStringLiteral("s"), QStringLiteral("sm"), QStringLiteral("smi"), QStringLiteral("smil"),
                               QStringLiteral("smili"), QStringLiteral("f"), QStringLiteral("fa"), QStringLiteral("fac"),
                               QStringLiteral("face"), QStringLiteral("c"), QStringLiteral("ca"), QStringLiteral("cat")};
    for (const QString& query : typed) {
        const auto start = Clock::now();
        picker->search(query);
        host.window.repaint();
        times.push_back(micros(start));
    }
    closePicker(host);
}

void report() {
    Host host;
    const auto parseStart = Clock::now();
    const auto parsed = EmojiCatalogue::load(EmojiCatalogue::systemFilePath());
    std::printf("reading and parsing the system emoji file once: %.1f ms (on a background thread in the app)\n",
                micros(parseStart) / 1000);
    const auto full = EmojiCatalogue::shared();
    const auto small = full->firstEmoji(100);
    std::printf("catalogue: %zu emoji (%zu sequences) vs %zu\n", full->emojiCount(), full->sequenceCount(), small->emojiCount());

    // Warm both once (fonts, the glyphs of the first screen), then take turns, and turns at going
    // first.
    medianOpen(host, small, 2);
    medianOpen(host, full, 2);
    waitForGlyphs();
    const auto [openSmall, openFull] = benchsupport::medianSideBySide(
        15, [&] { return medianOpen(host, small, 1); }, [&] { return medianOpen(host, full, 1); });
    std::printf("open to first painted frame, 100 / %zu emoji: median %.0f / %.0f us  ratio %.2f (target <= 1.5)\n",
                full->emojiCount(), openSmall, openFull, openFull / openSmall);

    std::vector<double> smallKeys, fullKeys;
    for (int round = 0; round < 6; ++round) {
        // The two sizes take turns, and turns at going first, so that load falls on both alike.
        if (round % 2 == 0) {
            keystrokeRound(host, small, smallKeys);
            keystrokeRound(host, full, fullKeys);
        } else {
            keystrokeRound(host, full, fullKeys);
            keystrokeRound(host, small, smallKeys);
        }
    }
    const double keySmall = benchsupport::median(smallKeys);
    const double keyFull = benchsupport::median(fullKeys);
    std::printf("one search keystroke, 100 / %zu emoji: median %.0f / %.0f us  ratio %.2f (target <= 5)\n",
                full->emojiCount(), keySmall, keyFull, keyFull / keySmall);

    // Scrolling the whole catalogue: the cells painted per frame never exceed what is in view.
    double unused = 0;
    EmojiPickerViewController* picker = openPicker(host, full, &unused);
    EmojiGridView* grid = picker->grid;
    const int capacity = grid->columns() * (grid->viewport()->height() / EmojiGridView::cellSide + 2);
    int most = 0;
    const int drawnBefore = EmojiGlyphCache::shared().drawnCount();
    int frames = 0;
    for (double y = 0; y < grid->contentOffset() + 1e9; y += grid->viewport()->height() / 2.0) {
        const double before = grid->contentOffset();
        grid->setContentOffset(y);
        grid->viewport()->repaint();
        most = std::max(most, grid->lastFrameCellCount());
        ++frames;
        if (grid->contentOffset() == before && y > 0) break;
    }
    std::printf("scrolling all %zu emoji in %d frames: at most %d cells painted per frame (%d fit in view)  ratio %.2f (target <= 1)\n",
                full->emojiCount(), frames, most, capacity, double(most) / capacity);
    waitForGlyphs();
    std::printf("glyphs drawn for that scroll, once settled: %d (frames drop the glyphs queued for earlier frames)\n",
                EmojiGlyphCache::shared().drawnCount() - drawnBefore);
    closePicker(host);

    // For reference: a cold cache, open until every glyph in view is drawn.
    EmojiGlyphCache::shared().clear();
    const auto start = Clock::now();
    openPicker(host, full, &unused);
    waitForGlyphs();
    std::printf("cold open until every glyph in view is drawn: %.0f ms\n", micros(start) / 1000);
    closePicker(host);
}

}  // namespace

static void BM_EmojiPickerOpen(benchmark::State& state) {
    for (auto _ : state) report();
}
BENCHMARK(BM_EmojiPickerOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return benchsupport::runBenchmarks<QApplication>(argc, argv, true); }
