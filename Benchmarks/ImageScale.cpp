// Scaling a 4000 x 3000 photo to the configured side (1024) and encoding it as base64 PNG, per
// PNG compression level. The "bytes" counter shows each level's output size, to compare with
// the default level (-1).
#include "Services/ImageService.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// Photo-like content: smooth gradients with shapes and sensor noise (noise is what makes PNG
// work hard on real photos).
const QImage& photo() {
    static const QImage image = [] {
        QImage img(4000, 3000, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient sky(0, 0, 0, 3000);
        sky.setColorAt(0, QColor(90, 140, 210));
        sky.setColorAt(1, QColor(230, 200, 160));
        p.fillRect(img.rect(), sky);
        QRandomGenerator rng(42);
        for (int i = 0; i < 400; ++i) {
            p.setBrush(QColor::fromHsv(rng.bounded(360), 120 + rng.bounded(100), 80 + rng.bounded(170)));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPoint(rng.bounded(4000), rng.bounded(3000)), 20 + rng.bounded(300), 20 + rng.bounded(300));
        }
        p.end();
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const int n = static_cast<int>(rng.bounded(9)) - 4;
                const QRgb c = line[x];
                line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255), std::clamp(qBlue(c) + n, 0, 255));
            }
        }
        return img;
    }();
    return image;
}

void BM_ScaleAndEncode(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const int previous = ImageService::pngCompressionLevel;
    ImageService::pngCompressionLevel = level;
    const QImage& source = photo();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = ImageService().resizeToBase64(source, 1024);
        bytes = text ? text->size() : 0;
        benchmark::DoNotOptimize(text);
    }
    ImageService::pngCompressionLevel = previous;
    state.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(BM_ScaleAndEncode)->Arg(-1)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
