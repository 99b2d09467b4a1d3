// Decoding and publishing the whole shipped configuration: the full processing run (decode,
// publish, merge and save the tutor list) against decoding the same records alone.
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"

#include "Foundation/Log.h"
#include "Models/ConversationModel.h"
#include "Models/TutorModel.h"
#include "RemoteConfig/RemoteConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// Builds the shared client on first call only and never deletes it. It reads OXU_HOME then, so
// main must set that variable before any benchmark runs. Later calls reuse the same fetched and
// activated instance, so neither benchmark's timing includes the fetch or the activation.
RemoteConfig& client() {
    static RemoteConfig* instance = [] {
        RemoteConfig::Options options;
        options.cacheDirectory = QDir(qEnvironmentVariable("OXU_HOME")).filePath(QStringLiteral("cache/remote-config"));
        auto* c = new RemoteConfig(options);
        c->fetch(0, nullptr);
        c->activate(nullptr);
        return c;
    }();
    return *instance;
}

void BM_ProcessDefaultConfiguration(benchmark::State& state) {
    // The manager is built once, outside the timed loop. Each iteration times only
    // processConfigValues. Reading the publisher's value keeps that result in use.
    RemoteConfigManagerImpl manager(UserDefaultService::shared(), client());
    for (auto _ : state) {
        manager.processConfigValues();
        benchmark::DoNotOptimize(manager.didGetConfigPublisher.value());
    }
}
BENCHMARK(BM_ProcessDefaultConfiguration);

void BM_DecodeDefaultRecordsOnly(benchmark::State& state) {
    RemoteConfig& config = client();
    for (auto _ : state) {
        // Every iteration parses each record again from its raw data value. Parsing therefore
        // counts in this timing, as it does in the full run it is compared with.
        auto endpoint = APIEndPointModel::fromJson(strictjson::parse(config.configValue("api_endpoint").dataValue()));
        auto conversations = strictjson::list<ConversationModel>(strictjson::parse(config.configValue("conversations").dataValue()), "c");
        auto tutors = strictjson::list<TutorModel>(strictjson::parse(config.configValue("suggested_tutor").dataValue()), "t");
        auto models = ModelConfigModel::fromJson(strictjson::parse(config.configValue("model_configs").dataValue()));
        auto flux = FluxConfigModel::fromJson(strictjson::parse(config.configValue("flux_configs").dataValue()));
        benchmark::DoNotOptimize(endpoint);
        benchmark::DoNotOptimize(conversations);
        benchmark::DoNotOptimize(tutors);
        benchmark::DoNotOptimize(models);
        benchmark::DoNotOptimize(flux);
    }
}
BENCHMARK(BM_DecodeDefaultRecordsOnly);
}  // namespace

int main(int argc, char** argv) {
    // The temporary directory lives until main returns, so each run starts with an empty
    // configuration cache.
    QTemporaryDir home;
    qputenv("OXU_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    // Discards every log line, so log output does not add to the timings.
    oxulog::setSink([](std::string_view) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
