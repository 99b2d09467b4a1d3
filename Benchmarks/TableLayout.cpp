// The cost of laying out one scrolled frame of a table of self-sizing rows, at 100 and at
// 10,000 rows. Row heights are cached once measured, so the long table should cost about the
// same per frame as the short one; the ratio of the medians is reported as a counter.
#include "BenchSupport.h"
#include "Widgets/Label.h"
#include "Widgets/TableView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

class RowCell : public ui::TableViewCell {
public:
    explicit RowCell(QWidget* parent = nullptr) : ui::TableViewCell(parent), label(new ui::Label(this)) {
        label->setNumberOfLines(0);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return label->heightForWidth(w - 32) + 20; }
    ui::Label* label;

protected:
    void layoutSubviews() override { label->setGeometry(16, 10, width() - 32, height() - 20); }
};

struct Rows : ui::TableViewDataSource {
    int count;
    explicit Rows(int n) : count(n) {}
    int numberOfRows(ui::TableView&, int) override { return count; }
    ui::TableViewCell* cellForRow(ui::TableView& table, const ui::IndexPath& path) override {
        auto* cell = static_cast<RowCell*>(table.dequeueReusableCell(QStringLiteral("RowCell")));
        cell->label->setText(path.row % 4 == 0
                                 ? QStringLiteral("Message %1: a longer reply that wraps onto a second and a third line here").arg(path.row)
                                 : QStringLiteral("Message %1").arg(path.row));
        return cell;
    }
};

struct Table {
    Rows rows;
    ui::TableView view;
    explicit Table(int n) : rows(n) {
        view.resize(393, 760);
        view.registerCell(QStringLiteral("RowCell"), [](QWidget* p) { return new RowCell(p); });
        view.setDataSource(&rows);
        view.show();
        // Scroll through once so every height is measured and cached.
        for (double y = 0; y < view.contentHeight(); y += 700) view.setContentOffset(y);
    }
};

// Median seconds per frame of each table over the same series of jumps to pseudo-random offsets
// (the same fraction of each table's height), the two tables taking turns frame by frame so that
// load falls on both alike.
benchsupport::SideBySide medianFrames(Table& first, Table& second, int frames) {
    std::vector<double> fractions;
    unsigned seed = 7;
    for (int i = 0; i < frames; ++i) {
        seed = seed * 1103515245u + 12345u;
        fractions.push_back((seed % 100000) / 100000.0);
    }
    auto frame = [](Table& table, double fraction) {
        const double range = std::max(1.0, table.view.contentHeight() - 760);
        const auto start = std::chrono::steady_clock::now();
        table.view.setContentOffset(fraction * range);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::size_t nextFirst = 0, nextSecond = 0;
    return benchsupport::medianSideBySide(
        frames, [&] { return frame(first, fractions[nextFirst++]); }, [&] { return frame(second, fractions[nextSecond++]); });
}

void BM_TableFrame(benchmark::State& state) {
    Table table(int(state.range(0)));
    unsigned seed = 7;
    const double range = std::max(1.0, table.view.contentHeight() - 760);
    for (auto _ : state) {
        seed = seed * 1103515245u + 12345u;
        table.view.setContentOffset((seed % 100000) / 100000.0 * range);
    }
}
BENCHMARK(BM_TableFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_TableFrameRatio(benchmark::State& state) {
    Table small(100);
    Table large(10000);
    double ratio = 0;
    for (auto _ : state) {
        const auto [a, b] = medianFrames(small, large, 201);
        ratio = b / a;
        state.counters["median_us_100"] = a * 1e6;
        state.counters["median_us_10000"] = b * 1e6;
    }
    state.counters["ratio_10000_vs_100"] = ratio;  // target: at most 2
}
BENCHMARK(BM_TableFrameRatio)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runBenchmarks<QApplication>(argc, argv, true); }
