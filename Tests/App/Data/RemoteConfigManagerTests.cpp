/*
 * Tests RemoteConfigManagerImpl as it reads configuration values from a RemoteConfig client. The
 * client takes its values from a defaults document, a cache directory under the test home, and an
 * optional server URL served by ConfigServer. Harness builds one client and one manager, captures
 * every console line through oxulog, and records each processing pass from
 * configProcessedPublisher. The tests then check the order of printed lines, the published values,
 * the shared globals currentModelVersion and remoteConfigLoaded, and the tutor list held in the
 * shared UserDefaultService. Because that store and the cache directory outlive a Harness, several
 * tests clear them between cases.
 */
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"

#include "ConfigServer.h"
#include "EventLoop.h"
#include "Foundation/Log.h"
#include "RemoteConfig/RemoteConfig.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {
// The shipped default document, as an editable map of entries.
Json shippedEntries() {
    // Reads the document from the Qt resource system. A failed open is reported as a test failure.
    QFile file(QStringLiteral(":/remote_config_defaults.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Only the "entries" object is returned, so tests can edit single keys and rewrap it with a
    // version of their choosing.
    return Json::parse(bytes.begin(), bytes.end())["entries"];
}

// Writes the entries under version 0 into the test home and returns the path, so it can serve as a
// Harness defaults document. An existing file of the same name is overwritten.
QString writeDocument(const Json& entries, const char* name = "defaults.json") {
    const QString path = QDir(TestEnvironment::home()).filePath(QString::fromLatin1(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray::fromStdString(Json{{"version", 0}, {"entries", entries}}.dump()));
    return path;
}

// Builds a minimal tutor for the merge tests. isSystem separates tutors that came with the
// configuration from ones the user made.
TutorModel tutor(const std::string& id, bool isSystem, const std::string& name = "n") {
    TutorModel t;
    t.id = id;
    t.name = name;
    t.isSystem = isSystem;
    return t;
}

std::vector<std::string> ids(const std::vector<TutorModel>& tutors) {
    std::vector<std::string> out;
    for (const auto& t : tutors) out.push_back(t.id);
    return out;
}

// One client and manager over a document, with the console captured.
struct Harness {
    // Shared by every wait and by the client's request timeout, so a slow machine never turns a
    // test into a false failure.
    static constexpr int patience = 60000;  // ms
    std::vector<std::string> lines;
    // The sink that was active before this Harness, put back in the destructor.
    oxulog::Sink previousSink;
    std::unique_ptr<RemoteConfig> client;
    std::unique_ptr<RemoteConfigManagerImpl> manager;

    // Each pass over the values, in order: whether it read every key.
    std::vector<bool> passes;
    rx::Disposable passWatch;

    // Resets the two globals first, so nothing from an earlier Harness in the same process leaks
    // into this one. The sink is swapped before the client is built so that its very first line is
    // captured. An empty url gives the client no server address.
    explicit Harness(const QString& defaultsPath, const std::string& url = "") {
        currentModelVersion.reset();
        remoteConfigLoaded = false;
        previousSink = oxulog::setSink([this](std::string_view l) { lines.emplace_back(l); });
        RemoteConfig::Options options;
        options.url = QString::fromStdString(url);
        options.cacheDirectory = QDir(TestEnvironment::home()).filePath(QStringLiteral("cache/remote-config"));
        options.defaultsPath = defaultsPath;
        // No test here is about a slow server: room for a busy machine to move the largest
        // documents over loopback before the client gives up on them.
        options.requestTimeoutMs = patience;
        client = std::make_unique<RemoteConfig>(options);
        manager = std::make_unique<RemoteConfigManagerImpl>(UserDefaultService::shared(), *client);
        // Subscribed after the manager exists. Every pass that manager publishes from then on
        // lands in passes in order.
        passWatch = manager->configProcessedPublisher.asObservable().subscribe([this](bool complete) { passes.push_back(complete); });
    }
    // Disposes the subscription first because its callback writes into this object. The manager is
    // destroyed before the client it was built over. The sink is restored last so that teardown
    // output is still captured.
    ~Harness() {
        passWatch.dispose();
        manager.reset();
        client.reset();
        oxulog::setSink(previousSink);
    }
    // Waits for the count-th pass and says whether it read every key.
    bool waitForPass(std::size_t count = 1) {
        // Waits until at least count passes have arrived, then returns whether the count-th pass
        // completed. A timeout returns false without touching passes.
        return waitUntil([&] { return passes.size() >= count; }, patience) && passes[count - 1];
    }
    // Waits for a pass that a key stopped.
    bool waitForStoppedPass() {
        // Any pass counts, but the latest one must have stopped early for this to return true.
        return waitUntil([&] { return !passes.empty(); }, patience) && !passes.back();
    }
    bool printed(const std::string& prefix) const {
        // rfind with position 0 only matches at the start of a line, so this is a prefix test.
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
};
}  // namespace

TEST(RemoteConfigManager, TheShippedDefaultsDecodeAndPublishEveryKey) {
    // Reading the shipped defaults must print exactly these nineteen lines, each starting with its
    // listed prefix. Any extra, missing or reordered line fails the size or prefix checks.
    Harness h(QStringLiteral(":/remote_config_defaults.json"));
    ASSERT_TRUE(h.waitForPass());
    const char* order[] = {"RC FETCH", "RC API CONFIGS 1: ==> ", "RC API CONFIGS 2: ==> ", "RC API CONFIGS 3: ==> false",
                           "RC API CONFIGS 4: ==> ", "RC CONFIGS 2: ==> ", "RC CONFIGS 3: ==> ", "RC CONFIGS 4: ==> ",
                           "RC CONFIGS 5: ==> ", "RC CONFIGS 6: ==> ", "RC CONFIGS 7: ==> ", "RC CONFIGS 9: ==> ",
                           "RC CONFIGS 10: ==> 1024", "RC CONFIG 11: ", "RC MONETIZATION 1: ", "RC MONETIZATION 4: ==> onboarding_v1",
                           "RC Flux 1: ", "RC Flux 2: ", "RC DONE GET ALL VALUE!!!"};
    ASSERT_EQ(h.lines.size(), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(h.lines[i].rfind(order[i], 0), 0u);
    }
    // Empty key fields print as <empty>, not as a character count.
    EXPECT_EQ(h.lines[2], "RC API CONFIGS 2: ==> APIKeyModel(openai: <empty>, replicate: <empty>)");
    const auto& m = *h.manager;
    EXPECT_EQ(m.apiEndpoint().chat, "http://127.0.0.1:8765/chat");
    EXPECT_EQ(m.modelConfigPublisher.value().versions.size(), 2u);
    ASSERT_TRUE(currentModelVersion.has_value());
    EXPECT_EQ(currentModelVersion->id, "oxu-swift");
    // The tutor list written to the store and the one published must hold the same ids in the same
    // order.
    EXPECT_EQ(ids(UserDefaultService::shared().tutorList()), ids(m.allTutorListPublisher.value()));
    EXPECT_EQ(m.allTutorListPublisher.value().size(), 2u);
    EXPECT_EQ(m.maximumInputImageSizePublisher.value(), 1024.0);
    EXPECT_TRUE(m.didGetConfigPublisher.value());
    EXPECT_TRUE(remoteConfigLoaded);
}

// Each case spoils one key. The line printed just before the final "Error: " line is the last key
// that was read, and the check runs on what keys further on left unset. With limit_config bad, the
// three conversations are already published, but the limit stays 0, no tutors are stored or
// published and currentModelVersion stays unset. A stopped pass also leaves didGetConfigPublisher
// and remoteConfigLoaded false.
TEST(RemoteConfigManager, TheFirstKeyThatFailsStopsTheKeysAfterIt) {
    struct Case { const char* key; const char* value; const char* lastLine; std::function<void(const RemoteConfigManagerImpl&)> check; };
    const Case cases[] = {
        {"api_endpoint", "", "RC FETCH", [](const auto& m) { EXPECT_EQ(m.apiEndpoint().chat, ""); }},
        {"limit_config", R"({"tutor_name":1})", "RC CONFIGS 2: ==> ",
         [](const auto& m) {
             EXPECT_EQ(m.conversationPublisher.value().size(), 3u);
             EXPECT_EQ(m.limitConfigPublisher.value().chat, 0);
             EXPECT_TRUE(m.allTutorListPublisher.value().empty());
             EXPECT_TRUE(UserDefaultService::shared().tutorList().empty());
             EXPECT_FALSE(currentModelVersion.has_value());
         }},
        {"create_tutor_prompt", "[]", "RC CONFIGS 7: ==> ",
         [](const auto& m) {
             EXPECT_EQ(m.allTutorListPublisher.value().size(), 2u);
             EXPECT_TRUE(currentModelVersion.has_value());
             EXPECT_EQ(m.createTutorPrompt().user, "");
         }},
        {"magic_prompt", R"({"prompt":5})", "RC Flux 1: ",
         [](const auto& m) { EXPECT_EQ(m.fluxConfig().input.output_format, "webp"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Json entries = shippedEntries();
        entries[c.key] = c.value;
        Harness h(writeDocument(entries));
        ASSERT_TRUE(h.waitForStoppedPass());
        ASSERT_GE(h.lines.size(), 2u);
        EXPECT_EQ(h.lines.back().rfind("Error: ", 0), 0u);
        EXPECT_EQ(h.lines[h.lines.size() - 2].rfind(c.lastLine, 0), 0u);
        EXPECT_FALSE(h.manager->didGetConfigPublisher.value());
        EXPECT_FALSE(remoteConfigLoaded);
        c.check(*h.manager);
        // The store is shared with later cases and other tests, so tutors written by this pass are
        // cleared.
        UserDefaultService::shared().setTutorList({});
    }
}

// Removing these four keys must not stop processing: they read as false, 0 and empty. A catalogue
// with no versions leaves currentModelVersion unset.
TEST(RemoteConfigManager, MissingPlainKeysReadAsEmptyAndProcessingGoesOn) {
    Json entries = shippedEntries();
    for (const char* key : {"is_using_local_key", "text2speech_model", "maximum_input_image_size", "onboarding"}) entries.erase(key);
    entries["model_configs"] = R"({"name":"none","versions":[]})";
    Harness h(writeDocument(entries));
    ASSERT_TRUE(h.waitForPass());
    EXPECT_FALSE(h.manager->isUsingLocalKey());
    EXPECT_EQ(h.manager->maximumInputImageSizePublisher.value(), 0.0);
    EXPECT_EQ(h.manager->modelConfigPublisher.value().name, "none");
    EXPECT_FALSE(currentModelVersion.has_value());
    EXPECT_TRUE(h.printed("RC CONFIGS 10: ==> 0"));
}

// The cases show the merge rules. Stored system tutors absent from the delivery are dropped, user
// tutors stay where they were, a delivered tutor with a stored id replaces it in place, and new
// ones are appended. Trace of the first case: stored A, U, B and delivered B2 and C give U, then B
// (now named B2), then C.
TEST(RemoteConfigManager, SuggestedTutorsMergeIntoTheStoredList) {
    struct Case { const char* name; std::vector<TutorModel> stored, delivered; std::vector<std::string> expected; };
    const Case cases[] = {
        {"replace in place, append, drop withdrawn", {tutor("A", true), tutor("U", false), tutor("B", true)},
         {tutor("B", true, "B2"), tutor("C", true)}, {"U", "B", "C"}},
        {"unchanged list", {tutor("A", true), tutor("U", false)}, {tutor("A", true)}, {"A", "U"}},
        {"nothing stored", {}, {tutor("A", true), tutor("B", true)}, {"A", "B"}},
        {"nothing delivered keeps user tutors", {tutor("A", true), tutor("U", false)}, {}, {"U"}},
    };
    // An empty document is enough here, since only mergeSuggestedTutors is used.
    Harness h(writeDocument(Json::object()));
    auto& store = UserDefaultService::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.setTutorList(c.stored);
        int published = 0;
        // skip(1) drops the current value delivered on subscribing, so published counts only what
        // the merge emits; exactly one emission per merge is expected.
        auto sub = h.manager->allTutorListPublisher.asObservable().skip(1).subscribe([&](const auto&) { ++published; });
        h.manager->mergeSuggestedTutors(c.delivered);
        sub.dispose();
        EXPECT_EQ(ids(store.tutorList()), c.expected);
        EXPECT_EQ(ids(h.manager->allTutorListPublisher.value()), c.expected);
        EXPECT_EQ(published, 1);
    }
    store.setTutorList({tutor("A", true), tutor("U", false), tutor("B", true)});
    h.manager->mergeSuggestedTutors({tutor("B", true, "B2")});
    // Stored A, U, B merged with B2 drops A, so index 1 holds the replaced B, now named B2.
    EXPECT_EQ(store.tutorList().at(1).name, "B2");
}

// Three launches share one cache directory. The first, with no reachable server, falls back to the
// shipped defaults. The second fetches onboarding_v2 from a server. The third, offline again, must
// still read onboarding_v2, so the fetched document was kept in the cache and used.
TEST(RemoteConfigManager, AnOfflineLaunchUsesTheLastConfigurationOrTheShippedOne) {
    const std::string unreachable = "http://127.0.0.1:9/config";
    {
        Harness h(QStringLiteral(":/remote_config_defaults.json"), unreachable);
        ASSERT_TRUE(h.waitForPass());
        EXPECT_EQ(h.lines.front().rfind("RC FETCH ERROR: ", 0), 0u);
        EXPECT_EQ(currentModelVersion->id, "oxu-swift");
    }
    {
        ConfigServer server;
        Json entries = shippedEntries();
        entries["onboarding"] = "onboarding_v2";
        server.setBody(Json{{"version", 4}, {"entries", entries}}.dump(), 200, 4);
        Harness h(QStringLiteral(":/remote_config_defaults.json"), server.url());
        ASSERT_TRUE(h.waitForPass());
        EXPECT_EQ(h.manager->obConfigPublisher.value(), "onboarding_v2");
    }
    Harness h(QStringLiteral(":/remote_config_defaults.json"), unreachable);
    ASSERT_TRUE(h.waitForPass());
    EXPECT_EQ(h.manager->obConfigPublisher.value(), "onboarding_v2");
}

// With isFirstLaunch true the manager must not start watching the server. Otherwise it must start
// watching, and a new server version produces a second pass that is logged as RC REALTIME and
// publishes the changed value. The test points currentModelVersion at the second catalogue entry
// and then expects its id to be oxu-swift after the second pass.
TEST(RemoteConfigManager, RealTimeUpdatesOnlyAfterTheFirstLaunch) {
    ConfigServer server;
    Json entries = shippedEntries();
    server.setBody(Json{{"version", 1}, {"entries", entries}}.dump(), 200, 1);
    for (bool firstLaunch : {true, false}) {
        SCOPED_TRACE(firstLaunch);
        UserDefaultService::shared().setIsFirstLaunch(firstLaunch);
        const int watchesBefore = server.watchCount();
        Harness h(QStringLiteral(":/remote_config_defaults.json"), server.url());
        ASSERT_TRUE(h.waitForPass());
        if (firstLaunch) {
            EXPECT_EQ(server.watchCount(), watchesBefore);
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return server.watchCount() > watchesBefore; }, Harness::patience));
        currentModelVersion = h.manager->modelConfigPublisher.value().versions.at(1);  // the user's pick
        Json changed = entries;
        changed["onboarding"] = "onboarding_v3";
        server.setBody(Json{{"version", 2}, {"entries", changed}}.dump(), 200, 2);
        ASSERT_TRUE(h.waitForPass(2));
        EXPECT_TRUE(h.printed("RC REALTIME"));
        EXPECT_EQ(h.manager->obConfigPublisher.value(), "onboarding_v3");
        EXPECT_EQ(currentModelVersion->id, "oxu-swift");
    }
}

// Each case serves a document that fails on one key. The launch must log a fetch error naming that
// key, keep the values that were active (onboarding_v1, active version 0), and still report the
// configuration as loaded. The next launch against the same server, with a good document under a
// higher version, must use the good document.
TEST(RemoteConfigManager, AHalfDecodableDocumentIsAFetchErrorAndTheGoodOneAfterItIsUsed) {
    struct Case { const char* name; std::function<void(Json&)> spoil; const char* named; };
    const Case cases[] = {
        {"an object entry of the wrong type", [](Json& e) { e["limit_config"] = R"({"tutor_name":1})"; }, "limit_config"},
        {"entries {}", [](Json& e) { e = Json::object(); }, "api_endpoint"},
        {"a missing endpoint", [](Json& e) { e.erase("api_endpoint"); }, "api_endpoint"},
        {"a bad key late in the order", [](Json& e) { e["magic_prompt"] = "[]"; }, "magic_prompt"},
    };
    long long version = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigServer server;
        Json bad = shippedEntries();
        c.spoil(bad);
        bad["onboarding"] = "onboarding_bad";
        server.setBody(Json{{"version", ++version}, {"entries", bad}}.dump(), 200, version);
        {
            // Launch still reaches routing, on the configuration that was active.
            Harness h(QStringLiteral(":/remote_config_defaults.json"), server.url());
            ASSERT_TRUE(h.waitForPass());
            EXPECT_EQ(h.lines.front().rfind("RC FETCH ERROR: ", 0), 0u);
            EXPECT_NE(h.lines.front().find(c.named), std::string::npos) << h.lines.front();
            EXPECT_EQ(h.manager->obConfigPublisher.value(), "onboarding_v1");
            EXPECT_TRUE(h.manager->didGetConfigPublisher.value());
            EXPECT_TRUE(remoteConfigLoaded);
            EXPECT_EQ(h.client->activeVersion(), 0);
        }
        // The server is mended: the next launch, well within the fetch interval, takes its document.
        Json good = shippedEntries();
        good["onboarding"] = "onboarding_good";
        server.setBody(Json{{"version", ++version}, {"entries", good}}.dump(), 200, version);
        Harness h(QStringLiteral(":/remote_config_defaults.json"), server.url());
        ASSERT_TRUE(h.waitForPass());
        EXPECT_EQ(h.manager->obConfigPublisher.value(), "onboarding_good");
        // Back to a clean cache for the next case.
        h.manager.reset();
        h.client.reset();
        QDir(QDir(TestEnvironment::home()).filePath(QStringLiteral("cache/remote-config"))).removeRecursively();
        UserDefaultService::shared().setTutorList({});
    }
}

// Both cached files hold the same unusable bytes. The launch must fall back to the shipped
// defaults, log the problem, and rename each file aside under a name matching *.corrupt-*, keeping
// the original bytes.
TEST(RemoteConfigManager, AnUnusableCachedDocumentIsLoggedAndKeptAside) {
    Json halfDecodable = shippedEntries();
    halfDecodable["limit_config"] = "{}";
    halfDecodable["onboarding"] = "onboarding_cached";
    struct Case { const char* name; QByteArray active; };
    const Case cases[] = {
        {"garbage", QByteArray("\x00\x17garbage{", 10)},
        {"the wrong shape", R"({"version":"seven","entries":[]})"},
        {"entries that do not decode", QByteArray::fromStdString(Json{{"version", 3}, {"entries", halfDecodable}}.dump())},
    };
    QDir cache(QDir(TestEnvironment::home()).filePath(QStringLiteral("cache/remote-config")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cache.removeRecursively();
        ASSERT_TRUE(QDir().mkpath(cache.path()));
        for (const char* name : {"active.json", "fetched.json"}) {
            QFile file(cache.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.active);
        }
        Harness h(QStringLiteral(":/remote_config_defaults.json"), "http://127.0.0.1:9/config");
        ASSERT_TRUE(h.waitForPass());
        EXPECT_EQ(h.manager->obConfigPublisher.value(), "onboarding_v1");
        EXPECT_TRUE(h.printed("RemoteConfig: unusable cached document"));
        const QStringList kept = cache.entryList({QStringLiteral("*.corrupt-*")}, QDir::Files);
        ASSERT_EQ(kept.size(), 2) << kept.join(QLatin1Char(' ')).toStdString();
        QFile aside(cache.filePath(kept.filter(QStringLiteral("active.json")).value(0)));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), c.active);
    }
}

// A document larger than maximumDocumentBytes is refused with a "too large" fetch error, and the
// shipped prompt stays in effect. A 3 MiB prompt below the limit is used whole, but every printed
// line stays under 4096 bytes. The two-byte Ä at its start checks that the clipped print still
// begins with that character intact.
TEST(RemoteConfigManager, OversizedDocumentsAreRefusedAndLongValuesArePrintedClipped) {
    ConfigServer server;
    Json entries = shippedEntries();
    entries["task_base_prompt"] = std::string(RemoteConfig::maximumDocumentBytes + 1, 'p');
    server.setBody(Json{{"version", 2}, {"entries", entries}}.dump(), 200, 2);
    {
        Harness h(QStringLiteral(":/remote_config_defaults.json"), server.url());
        ASSERT_TRUE(h.waitForPass());
        EXPECT_EQ(h.lines.front().rfind("RC FETCH ERROR: ", 0), 0u);
        EXPECT_NE(h.lines.front().find("too large"), std::string::npos) << h.lines.front();
        EXPECT_EQ(h.manager->taskBasePromptPublisher.value().size(), shippedEntries()["task_base_prompt"].get<std::string>().size());
    }
    // Under the limit the document is used, but no value is printed whole.
    const std::string prompt = "Ä" + std::string(3 * 1024 * 1024, 'q');
    entries["task_base_prompt"] = prompt;
    server.setBody(Json{{"version", 3}, {"entries", entries}}.dump(), 200, 3);
    Harness h(QStringLiteral(":/remote_config_defaults.json"), server.url());
    ASSERT_TRUE(h.waitForPass());
    EXPECT_EQ(h.manager->taskBasePromptPublisher.value(), prompt);
    for (const auto& line : h.lines) EXPECT_LT(line.size(), 4096u) << line.substr(0, 80);
    EXPECT_TRUE(h.printed("RC CONFIGS 5: ==> Äqqq"));
}
