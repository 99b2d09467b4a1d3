#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

// One request as it arrived (headers as the HTTP library reports them).
struct LoggedRequest {
    std::string method;
    std::string path;
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::string header(const std::string& name) const;
};

// A scripted misbehaviour of one route: answer with this status and body, wait first, or drop
// the connection after the status line. times < 0 applies it to every request.
struct RouteFault {
    int status = 0;  // 0: answer normally (after the delay)
    std::string body;
    int delayMs = 0;
    bool drop = false;
    int times = -1;
};

// The local stand-in for the maker's backend, the speech service, the image service and the
// configuration service, on 127.0.0.1 only. Keeps nothing on disk.
class DevBackend {
public:
    using Json = nlohmann::ordered_json;

    struct Options {
        std::string configPath;               // the configuration document; empty: the shipped defaults
        double tokenLifetimeSeconds = 3600;
        double watchTimeoutSeconds = 25;
        int jobPollsUntilDone = 2;            // polls that answer "processing" before "succeeded"
        bool pointEndpointsHere = true;       // serve "api_endpoint" with this server's addresses
        bool printSpeechRequests = false;     // a line on stderr per speech request: its voice and length
    };

    DevBackend();
    explicit DevBackend(Options options);
    ~DevBackend();
    DevBackend(const DevBackend&) = delete;
    DevBackend& operator=(const DevBackend&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port) and serves on a thread; false when it cannot bind.
    bool start(int port = 0);
    void stop();
    int port() const { return boundPort; }
    std::string baseUrl() const;
    std::string url(const std::string& path) const { return baseUrl() + path; }

    // Routes are named by their first path segment: "/config", "/token", "/chat", "/tts",
    // "/flux", "/jobs", "/images".
    void setFault(const std::string& route, RouteFault fault);
    void clearFaults();
    // While a route is held its requests are logged but not answered, until it is let go: a test
    // looks at what the app shows while it waits without racing the answer.
    void holdRoute(const std::string& route);
    void releaseRoute(const std::string& route);
    void setJobsFail(bool fail);

    std::vector<LoggedRequest> requests() const;
    std::vector<LoggedRequest> requests(const std::string& path) const;
    void clearRequests();

    // Configuration: the document served, and a new version for watchers.
    Json configDocument() const;
    void publishConfig(const Json& entries);
    std::int64_t configVersion() const;
    // The art-prompt rewrite instruction the served configuration gives the app, or "".
    std::string rewriteTemplate() const;

    // Tokens: issued directly (tests) and expired on demand.
    std::string issueToken(const std::string& deviceId);
    void expireTokens();

private:
    using Clock = std::chrono::steady_clock;
    struct Token {
        std::string deviceId;
        Clock::time_point expires;
    };
    struct Job {
        std::string prompt;
        int polls = 0;
    };

    void routes();
    bool applyFault(const std::string& route, const httplib::Request& req, httplib::Response& res);
    void log(const httplib::Request& req);
    bool sleepFor(int ms);
    bool waitWhileHeld(const std::string& route);
    std::string bearer(const httplib::Request& req) const;

    void handleConfig(const httplib::Request& req, httplib::Response& res);
    void handleToken(const httplib::Request& req, httplib::Response& res);
    void handleChat(const httplib::Request& req, httplib::Response& res);
    void handleSpeech(const httplib::Request& req, httplib::Response& res);
    void handleFlux(const httplib::Request& req, httplib::Response& res);
    void handleJob(const httplib::Request& req, httplib::Response& res);
    void handleImage(const httplib::Request& req, httplib::Response& res);
    void handleModelPicture(const httplib::Request& req, httplib::Response& res);
    void servePicturesOfModels(Json& served) const;
    Json jobState(const std::string& id, const Job& job, bool poll);

    void loadConfig();

    Options options;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int boundPort = 0;

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    std::map<std::string, RouteFault> faults;
    std::set<std::string> heldRoutes;
    std::vector<LoggedRequest> requestLog;
    std::map<std::string, Token> tokens;
    std::map<std::string, Job> jobs;
    bool jobsFail = false;
    std::int64_t version = 1;
    Json entries = Json::object();
    int nextJob = 1;
};
