/*
 * Exercises the remote config client end to end against a local ConfigServer. A fetched document
 * stays staged until activate makes it the one configValue reads, and every client starts from a
 * shipped defaults file. The helpers build each client on one cache folder under the test home, so
 * a second client on that folder sees the first one's fetch time and active document. fetchNow
 * spins the event loop with waitUntil until the fetch callback runs, while activateNow reads its
 * result as soon as activate returns. The tests cover expiry under an installed TestClock, failing
 * fetches, an offline launch, an empty service URL and the update listener.
 */
#include "ConfigServer.h"

#include "RemoteConfig/RemoteConfig.h"

#include "Dispatch/Clock.h"
#include "EventLoop.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {
// What one fetch callback delivered. done is what fetchNow waits on; if the wait times out, the
// defaults (noFetchYet, no error) come back unchanged.
struct FetchOutcome {
    bool done = false;
    RemoteConfigFetchStatus status = RemoteConfigFetchStatus::noFetchYet;
    std::optional<Error> error;
};

// One folder for every client in a test, which is what lets a relaunched client find the previous
// fetch time and active document on disk.
QString cacheFolder() { return QDir(TestEnvironment::home()).filePath(QStringLiteral("cache/remote-config")); }

// Writes the shipped document into the test home and returns its path. Each call overwrites the
// same defaults.json.
QString writeDefaults(const QByteArray& text) {
    const QString path = QDir(TestEnvironment::home()).filePath(QStringLiteral("defaults.json"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

// With no defaults path given, the shipped document is version 0 with flag "false" and name
// "shipped"; the tests compare against these two values.
std::unique_ptr<RemoteConfig> makeClient(const std::string& url, const QString& defaults = QString()) {
    RemoteConfig::Options options;
    options.url = QString::fromStdString(url);
    options.cacheDirectory = cacheFolder();
    options.defaultsPath = defaults.isEmpty() ? writeDefaults(R"({"version":0,"entries":{"flag":"false","name":"shipped"}})")
                                              : defaults;
    options.requestTimeoutMs = 3000;
    return std::make_unique<RemoteConfig>(options);
}

// The callback fills outcome by reference, so waitUntil has to keep the loop running here until it
// fires, before outcome goes out of scope.
FetchOutcome fetchNow(RemoteConfig& client, double expiration) {
    FetchOutcome outcome;
    client.fetch(expiration, [&](RemoteConfigFetchStatus status, std::optional<Error> error) {
        outcome = {true, status, std::move(error)};
    });
    EXPECT_TRUE(waitUntil([&] { return outcome.done; }));
    return outcome;
}

// changed is read right after activate returns, so only a callback made before activate returns is
// counted; a later one would be lost and read as false.
bool activateNow(RemoteConfig& client) {
    bool changed = false;
    client.activate([&](bool c, std::optional<Error>) { changed = c; });
    return changed;
}

// Every entry is a string: "true" and "1024.5" are turned into bool and number by the typed
// getters, and doc holds JSON as text.
const char* sampleEntries = R"({"flag":"true","size":"1024.5","name":"remote","doc":"{\"a\":1}"})";
}  // namespace

// The defaults answer before any fetch, and a successful fetch alone changes nothing that
// configValue returns.
TEST(RemoteConfigClient, FetchActivateAndTypedValues) {
    ConfigServer server;
    server.publish(1, sampleEntries);
    auto client = makeClient(server.url());
    EXPECT_EQ(client->configValue("name").stringValue(), "shipped");

    EXPECT_EQ(fetchNow(*client, 1800).status, RemoteConfigFetchStatus::success);
    EXPECT_EQ(client->configValue("name").stringValue(), "shipped");  // fetched, not yet active
    // The first activate installs the fetched document and reports true; the second has nothing
    // new staged and reports false.
    EXPECT_TRUE(activateNow(*client));
    EXPECT_FALSE(activateNow(*client));

    EXPECT_TRUE(client->configValue("flag").boolValue());
    EXPECT_DOUBLE_EQ(client->configValue("size").numberValue(), 1024.5);
    EXPECT_EQ(client->configValue("doc").dataValue(), "{\"a\":1}");
    // doc is not numeric text, so numberValue gives 0.0. A missing key gives empty data, false and
    // 0.0 rather than an error.
    EXPECT_EQ(client->configValue("doc").numberValue(), 0.0);
    const RemoteConfigValue missing = client->configValue("missing");
    EXPECT_EQ(missing.dataValue(), "");
    EXPECT_FALSE(missing.boolValue());
    EXPECT_EQ(missing.numberValue(), 0.0);
}

// A fetch younger than its expiration is answered from the cache without a request; requestCount
// shows when the server was actually asked.
TEST(RemoteConfigClient, AFetchWithinTheExpiryAnswersFromTheCache) {
    auto clock = std::make_shared<TestClock>();
    Clock::install(clock);
    ConfigServer server;
    server.publish(1, sampleEntries);
    auto client = makeClient(server.url());
    fetchNow(*client, 1800);
    EXPECT_EQ(server.requestCount(), 1);
    // At 1799 s the last fetch is still inside the 1800 s expiration, so the server is not asked
    // again.
    clock->advance(1799);
    EXPECT_EQ(fetchNow(*client, 1800).status, RemoteConfigFetchStatus::success);
    EXPECT_EQ(server.requestCount(), 1);
    // A relaunch inside the expiry also needs no request: the fetch time is kept on disk.
    auto relaunched = makeClient(server.url());
    fetchNow(*relaunched, 1800);
    EXPECT_EQ(server.requestCount(), 1);
    // 1799 + 2 = 1801 s is past 1800, so this fetch reaches the server and the count goes to 2.
    clock->advance(2);
    fetchNow(*client, 1800);
    EXPECT_EQ(server.requestCount(), 2);
    // An expiration of 0 treats any cached fetch as stale, so it always makes a request.
    fetchNow(*client, 0);
    EXPECT_EQ(server.requestCount(), 3);
}

// Every bad body, bad status or bad URL must end in failure with an error, with nothing staged and
// the shipped values still in force.
TEST(RemoteConfigClient, BadDocumentsAndUnreachableServersAreFetchErrors) {
    ConfigServer server;
    struct Case { const char* name; std::string body; int status; std::string url; };
    const std::string closedPort = [] {
        auto probe = std::make_unique<ConfigServer>();
        return probe->url();  // closed as soon as the probe goes away
    }();
    const Case cases[] = {
        {"malformed JSON", "{\"version\":2,\"entries\":", 200, server.url()},
        {"entries is an array", R"({"version":2,"entries":["a"]})", 200, server.url()},
        {"entry is not a text", R"({"version":2,"entries":{"name":5}})", 200, server.url()},
        {"version missing", R"({"entries":{"name":"x"}})", 200, server.url()},
        {"server error", R"({"version":2,"entries":{"name":"x"}})", 500, server.url()},
        {"unreachable server", "", 200, closedPort},
        {"not http", "", 200, "file:///etc/passwd"},
    };
    // Each case gets a fresh client, but all clients use the same server and cache folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setBody(c.body, c.status, 2);
        auto client = makeClient(c.url);
        // Activating before the fetch means a later false can only mean the failed fetch staged
        // nothing.
        activateNow(*client);
        const FetchOutcome outcome = fetchNow(*client, 0);
        EXPECT_EQ(outcome.status, RemoteConfigFetchStatus::failure);
        EXPECT_TRUE(outcome.error.has_value());
        EXPECT_FALSE(activateNow(*client));
        EXPECT_EQ(client->configValue("name").stringValue(), "shipped");
    }
}

// The inner block ends with server and client destroyed, so only what the client left in the cache
// folder carries into the offline client.
TEST(RemoteConfigClient, AnOfflineLaunchStartsFromTheLastActiveDocument) {
    {
        ConfigServer server;
        server.publish(3, sampleEntries);
        auto client = makeClient(server.url());
        fetchNow(*client, 0);
        activateNow(*client);
    }
    // An address with nothing serving the config, so the fetch below fails while the active
    // document loads from disk.
    auto offline = makeClient("http://127.0.0.1:9/config");
    EXPECT_EQ(offline->configValue("name").stringValue(), "remote");
    // The version published on the server is the one recorded for the active document.
    EXPECT_EQ(offline->activeVersion(), 3);
    EXPECT_EQ(fetchNow(*offline, 0).status, RemoteConfigFetchStatus::failure);
    EXPECT_EQ(offline->configValue("name").stringValue(), "remote");
}

// With an empty URL, fetch reports success without a server, and activating leaves the shipped
// document in force, so flag stays "false".
TEST(RemoteConfigClient, WithoutAServiceTheShippedDocumentIsTheConfiguration) {
    auto client = makeClient("");
    EXPECT_EQ(client->configValue("name").stringValue(), "shipped");
    EXPECT_EQ(fetchNow(*client, 1800).status, RemoteConfigFetchStatus::success);
    activateNow(*client);
    EXPECT_EQ(client->configValue("name").stringValue(), "shipped");
    EXPECT_FALSE(client->configValue("flag").boolValue());
}

// The listener reports which keys differ in a newer document on the server, without activating it.
TEST(RemoteConfigClient, TheUpdateListenerReportsANewerDocument) {
    ConfigServer server;
    server.publish(1, sampleEntries);
    auto client = makeClient(server.url());
    fetchNow(*client, 0);
    activateNow(*client);

    std::vector<RemoteConfigUpdate> updates;
    auto registration = client->addOnConfigUpdateListener([&](const RemoteConfigUpdate& update, std::optional<Error> error) {
        if (!error) updates.push_back(update);
    });
    // Publishing waits until the client is watching; otherwise version 2 could appear before the
    // watch and go unreported.
    ASSERT_TRUE(waitUntil([&] { return server.watchCount() >= 1; }));
    server.publish(2, R"({"flag":"true","size":"1024.5","name":"changed","doc":"{\"a\":1}","extra":"x"})");
    ASSERT_TRUE(waitUntil([&] { return !updates.empty(); }));
    // Only new or changed keys are listed: "name" changed and "extra" is new, while flag, size and
    // doc are unchanged.
    EXPECT_EQ(updates[0].updatedKeys, (std::set<std::string>{"extra", "name"}));
    EXPECT_EQ(client->configValue("name").stringValue(), "remote");
    EXPECT_TRUE(activateNow(*client));
    EXPECT_EQ(client->configValue("name").stringValue(), "changed");
    // Ends the listener while updates, which its callback writes to, still exists.
    registration.dispose();
}
