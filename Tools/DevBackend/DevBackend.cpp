#include "DevBackend.h"

#include "ChatResponder.h"
#include "PngWriter.h"
#include "SpeechMaker.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

namespace {

using Json = DevBackend::Json;

void sendJson(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// Error replies share one shape, {"detail": text}.
void detail(httplib::Response& res, int status, const std::string& text) { sendJson(res, status, Json{{"detail", text}}); }

// The request's body as JSON; a body that is not JSON is answered with 422 here.
std::optional<Json> jsonBody(const httplib::Request& req, httplib::Response& res) {
    // On failure the 422 is already written, so callers only return.
    try {
        return Json::parse(req.body);
    } catch (const std::exception&) {
        detail(res, 422, "The body is not JSON.");
        return std::nullopt;
    }
}

// "local-" followed by 40 characters drawn from the 62 letters and digits. The generator is seeded
// once per process.
std::string randomToken() {
    static std::mt19937_64 rng(std::random_device{}());
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out = "local-";
    for (int i = 0; i < 40; ++i) out.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
    return out;
}

// The first path segment: "/jobs/job-3" gives "/jobs", and "/config" stays "/config". Faults and
// holds are keyed by this, so holding "/jobs" holds every job poll.
std::string routeOf(const std::string& path) {
    const auto next = path.find('/', 1);
    return next == std::string::npos ? path : path.substr(0, next);
}

// The shipped defaults in the source tree (an absolute path: __FILE__ can be relative to the
// build folder, which broke a backend started from any other folder).
std::string defaultConfigPath() {
    return (std::filesystem::path(OXU_SOURCE_DIR) / "Resources" / "remote_config_defaults.json").string();
}

}  // namespace

// Header names match case-insensitively, and the first match wins. An absent header and an empty
// value both give "".
std::string LoggedRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
            return value;
        }
    }
    return {};
}

DevBackend::DevBackend() : DevBackend(Options{}) {}

// The configuration is loaded at construction, so the entries exist before start().
DevBackend::DevBackend(Options opts) : options(std::move(opts)) { loadConfig(); }

DevBackend::~DevBackend() { stop(); }

// A missing or unreadable file leaves no entries and the version as it was. The warning is printed
// only for the shipped default, so a test's deliberately absent path stays quiet.
void DevBackend::loadConfig() {
    const std::string path = options.configPath.empty() ? defaultConfigPath() : options.configPath;
    std::ifstream in(path);
    Json document;
    if (!in && options.configPath.empty())
        std::fprintf(stderr, "oxu-dev-backend: cannot read the shipped configuration %s; serving none\n", path.c_str());
    if (in) {
        try {
            document = Json::parse(in);
        } catch (const std::exception&) {
            document = Json();
        }
    }
    // Accepts either {"version": n, "entries": {...}} or a bare object of entries.
    Json source = document.is_object() && document.contains("entries") ? document["entries"] : document;
    if (document.is_object() && document.contains("version") && document["version"].is_number_integer()) {
        version = document["version"].get<std::int64_t>();
    }
    entries = Json::object();
    if (source.is_object()) {
        // Entries are value texts; a structured value is served as its JSON text.
        for (auto it = source.begin(); it != source.end(); ++it) {
            // {"a": {"b": 1}} is stored as the text "{\"b\":1}", while strings are kept as they
            // are.
            entries[it.key()] = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
        }
    }
}

// Returns false when a server is already running or the bind fails. Port 0 binds any free port,
// and bind_to_any_port returns the port it chose.
bool DevBackend::start(int port) {
    if (server) return false;
    server = std::make_unique<httplib::Server>();
    // One request per connection: stop() then never waits for an idle keep-alive connection.
    server->set_keep_alive_max_count(1);
    routes();
    boundPort = port == 0 ? server->bind_to_any_port("127.0.0.1") : (server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (boundPort <= 0) {
        server.reset();
        boundPort = 0;
        return false;
    }
    {
        std::lock_guard lock(mutex);
        // Cleared so that the waits of a restarted server do not end at once because of an earlier
        // stop().
        stopping = false;
    }
    thread = std::thread([this] { server->listen_after_bind(); });
    // stop() only ends a loop that is already running: wait for it, so a quick start/stop pair
    // cannot leave the loop running with nobody to end it.
    for (int i = 0; i < 5000 && !server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Setting stopping and notifying come before server->stop(), so that handlers blocked in a long
// poll, a hold or a fault delay can return, and the join can finish.
void DevBackend::stop() {
    if (!server) return;
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    server->stop();
    if (thread.joinable()) thread.join();
    server.reset();
    // Zero marks "not serving": configDocument() then leaves the endpoints alone.
    boundPort = 0;
}

std::string DevBackend::baseUrl() const { return "http://127.0.0.1:" + std::to_string(boundPort); }

// Replaces any fault already set for the route. The route is a first path segment, as routeOf()
// gives.
void DevBackend::setFault(const std::string& route, RouteFault fault) {
    std::lock_guard lock(mutex);
    faults[route] = std::move(fault);
}

void DevBackend::clearFaults() {
    std::lock_guard lock(mutex);
    faults.clear();
}

// Requests to the route block in waitWhileHeld() until releaseRoute() or stop().
void DevBackend::holdRoute(const std::string& route) {
    std::lock_guard lock(mutex);
    heldRoutes.insert(route);
}

void DevBackend::releaseRoute(const std::string& route) {
    {
        std::lock_guard lock(mutex);
        heldRoutes.erase(route);
    }
    changed.notify_all();
}

void DevBackend::setJobsFail(bool fail) {
    std::lock_guard lock(mutex);
    jobsFail = fail;
}

// A copy, so the caller can read it while handler threads keep appending.
std::vector<LoggedRequest> DevBackend::requests() const {
    std::lock_guard lock(mutex);
    return requestLog;
}

// Compares paths only, without the query: "/config" also finds "/config?watch=3".
std::vector<LoggedRequest> DevBackend::requests(const std::string& path) const {
    std::lock_guard lock(mutex);
    std::vector<LoggedRequest> out;
    for (const auto& r : requestLog) {
        if (r.path == path) out.push_back(r);
    }
    return out;
}

void DevBackend::clearRequests() {
    std::lock_guard lock(mutex);
    requestLog.clear();
}

// Serves {"version", "entries"}. When pointEndpointsHere is set and a port is bound, api_endpoint
// is pointed at this server's routes, empty keys are filled and model pictures are added. The
// stored entries stay unchanged, because `served` is a copy.
DevBackend::Json DevBackend::configDocument() const {
    std::lock_guard lock(mutex);
    Json served = entries;
    if (options.pointEndpointsHere && boundPort > 0) {
        served["api_endpoint"] = Json{{"chat", url("/chat")},
                                      {"get_token", url("/token")},
                                      {"flux", url("/flux")},
                                      {"text2speech", url("/tts")}}
                                     .dump();
        // The stand-in speech and image routes want a non-empty bearer; empty configured keys
        // get a placeholder that is no secret, so the whole road works locally.
        Json keys = Json::object();
        // A malformed api_keys entry starts over from an empty object.
        try {
            if (served.contains("api_keys")) keys = Json::parse(served["api_keys"].get<std::string>());
        } catch (const std::exception&) {
            keys = Json::object();
        }
        if (!keys.is_object()) keys = Json::object();
        for (const char* name : {"openai", "replicate"}) {
            if (!keys.contains(name) || !keys[name].is_string() || keys[name].get<std::string>().empty()) keys[name] = "local-stand-in";
        }
        served["api_keys"] = keys.dump();
        servePicturesOfModels(served);
    }
    return Json{{"version", version}, {"entries", served}};
}

// Model versions without pictures get the ones this backend draws, so the chooser and the
// header show real pictures locally. Only names the picture route accepts are pointed at it.
void DevBackend::servePicturesOfModels(Json& served) const {
    if (!served.contains("model_configs") || !served["model_configs"].is_string()) return;
    Json catalogue;
    try {
        catalogue = Json::parse(served["model_configs"].get<std::string>());
    } catch (const std::exception&) {
        return;
    }
    if (!catalogue.is_object() || !catalogue.contains("versions") || !catalogue["versions"].is_array()) return;
    auto routable = [](const Json& id) {
        if (!id.is_string() || id.get<std::string>().empty()) return false;
        const std::string text = id.get<std::string>();
        return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
    };
    auto fill = [&](Json& holder, const char* field, const Json& id) {
        if (!holder.is_object() || !routable(id)) return;
        if (holder.contains(field) && (!holder[field].is_string() || !holder[field].get<std::string>().empty())) return;
        holder[field] = url("/models/" + id.get<std::string>() + ".png");
    };
    for (Json& version : catalogue["versions"]) {
        if (!version.is_object()) continue;
        if (version.contains("id")) fill(version, "avatar", version["id"]);
        if (version.contains("model") && version["model"].is_object() && version["model"].contains("id"))
            fill(version["model"], "thumb", version["model"]["id"]);
    }
    served["model_configs"] = catalogue.dump();
}

void DevBackend::handleModelPicture(const httplib::Request& req, httplib::Response& res) {
    res.status = 200;
    // matches[1] is the id captured by the route's pattern.
    res.set_content(PngWriter::modelPicture(req.matches[1]), "image/png");
}

// Merges the entries, adding or replacing but not removing any, and raises the version by one even
// when nothing differs. This wakes every config watcher.
void DevBackend::publishConfig(const Json& newEntries) {
    {
        std::lock_guard lock(mutex);
        for (auto it = newEntries.begin(); it != newEntries.end(); ++it) {
            entries[it.key()] = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
        }
        ++version;
    }
    changed.notify_all();
}

// The magic_prompt entry is JSON text with a "prompt" field. When the entry is absent or
// malformed, "" is returned, and the chat reply then falls back to its other ways of finding the
// request.
std::string DevBackend::rewriteTemplate() const {
    std::lock_guard lock(mutex);
    try {
        if (!entries.contains("magic_prompt") || !entries["magic_prompt"].is_string()) return {};
        const Json value = Json::parse(entries["magic_prompt"].get<std::string>());
        if (value.is_object() && value.contains("prompt") && value["prompt"].is_string()) return value["prompt"].get<std::string>();
    } catch (const std::exception&) {
    }
    return {};
}

std::int64_t DevBackend::configVersion() const {
    std::lock_guard lock(mutex);
    return version;
}

std::string DevBackend::issueToken(const std::string& deviceId) {
    // The token is drawn before the lock is taken. Its expiry is Clock::now() plus
    // tokenLifetimeSeconds.
    const std::string token = randomToken();
    std::lock_guard lock(mutex);
    tokens[token] = Token{deviceId, Clock::now() + std::chrono::milliseconds(static_cast<long>(options.tokenLifetimeSeconds * 1000))};
    return token;
}

// Drops every token, so the next chat request gets 401 until a new token is fetched.
void DevBackend::expireTokens() {
    std::lock_guard lock(mutex);
    tokens.clear();
}

void DevBackend::log(const httplib::Request& req) {
    LoggedRequest entry;
    entry.method = req.method;
    entry.path = req.path;
    const auto q = req.target.find('?');
    // The query is the target's text after '?', or "" when there is none.
    entry.query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
    for (const auto& [key, value] : req.headers) {
        // The library adds these itself; they did not come from the client.
        if (key == "REMOTE_ADDR" || key == "REMOTE_PORT" || key == "LOCAL_ADDR" || key == "LOCAL_PORT") continue;
        entry.headers.emplace_back(key, value);
    }
    entry.body = req.body;
    std::lock_guard lock(mutex);
    requestLog.push_back(std::move(entry));
}

// Returns false as soon as stop() begins. Otherwise it waits the full time and returns true.
bool DevBackend::sleepFor(int ms) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
    return !stopping;
}

// Has no timeout: only releaseRoute() or stop() ends it.
bool DevBackend::waitWhileHeld(const std::string& route) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return stopping || !heldRoutes.count(route); });
    return !stopping;
}

// A fault with times 2 hits two requests and is then erased, while times 0 stays until
// clearFaults(). The fault is copied under the lock and its delay runs outside it, so other
// requests are not blocked meanwhile.
bool DevBackend::applyFault(const std::string& route, const httplib::Request&, httplib::Response& res) {
    RouteFault fault;
    {
        std::lock_guard lock(mutex);
        auto it = faults.find(route);
        if (it == faults.end()) return false;
        fault = it->second;
        if (it->second.times > 0 && --it->second.times == 0) faults.erase(it);
    }
    if (fault.delayMs > 0 && !sleepFor(fault.delayMs)) {
        detail(res, 503, "Shutting down");
        return true;
    }
    if (fault.drop) {
        // The status line goes out, then the connection closes before the promised body.
        res.status = 200;
        // The provider promises 1000 bytes and returns false at once, which makes the library
        // abort after the headers.
        res.set_content_provider(1000, "application/json",
                                 [](size_t, size_t, httplib::DataSink&) { return false; });
        return true;
    }
    // A fault that carries only a delay returns false, so the real handler runs after the wait.
    if (fault.status == 0) return false;
    res.status = fault.status;
    res.set_content(fault.body, "application/json");
    return true;
}

// Only the exact, case-sensitive prefix "Bearer " counts. Any other Authorization value gives "".
std::string DevBackend::bearer(const httplib::Request& req) const {
    const std::string auth = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    return auth.rfind(prefix, 0) == 0 ? auth.substr(prefix.size()) : std::string();
}

void DevBackend::routes() {
    // Logging comes first, so held and faulted requests still appear in requests().
    auto wrap = [this](void (DevBackend::*handler)(const httplib::Request&, httplib::Response&)) {
        return [this, handler](const httplib::Request& req, httplib::Response& res) {
            log(req);
            if (!waitWhileHeld(routeOf(req.path))) return detail(res, 503, "Shutting down");
            if (applyFault(routeOf(req.path), req, res)) return;
            (this->*handler)(req, res);
        };
    };
    server->Get("/config", wrap(&DevBackend::handleConfig));
    server->Get("/token", wrap(&DevBackend::handleToken));
    server->Post("/chat", wrap(&DevBackend::handleChat));
    server->Post("/tts", wrap(&DevBackend::handleSpeech));
    server->Post("/flux", wrap(&DevBackend::handleFlux));
    // The ids captured by these patterns are letters, digits and hyphens only.
    server->Get(R"(/jobs/([A-Za-z0-9-]+))", wrap(&DevBackend::handleJob));
    server->Get(R"(/images/([A-Za-z0-9-]+)\.png)", wrap(&DevBackend::handleImage));
    server->Get(R"(/models/([A-Za-z0-9-]+)\.png)", wrap(&DevBackend::handleModelPicture));
    server->set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Only unmatched routes reach here with a 404 and an empty body. A handler's own 404
        // already has a body and is left as it is.
        if (res.status == 404 && res.body.empty()) {
            log(req);
            detail(res, 404, "Not Found");
        }
    });
}

void DevBackend::handleConfig(const httplib::Request& req, httplib::Response& res) {
    // With watch=N the request waits until the version differs from N, which can be at once, or
    // until watchTimeoutSeconds pass. The timeout and a stop() both answer 304. With N = 3, a
    // publishConfig() that makes the version 4 wakes the request, which then answers 200.
    if (req.has_param("watch")) {
        std::int64_t known = 0;
        try {
            known = std::stoll(req.get_param_value("watch"));
        } catch (const std::exception&) {
            detail(res, 400, "watch must be a version number");
            return;
        }
        std::unique_lock lock(mutex);
        const bool changedInTime = changed.wait_for(
            lock, std::chrono::milliseconds(static_cast<long>(options.watchTimeoutSeconds * 1000)),
            [&] { return stopping || version != known; });
        if (!changedInTime || stopping) {
            res.status = 304;
            return;
        }
    }
    // The lock from the watch block has ended by here, which matters because configDocument()
    // takes the mutex itself.
    sendJson(res, 200, configDocument());
}

void DevBackend::handleToken(const httplib::Request& req, httplib::Response& res) {
    const std::string device = req.get_header_value("X-Device-Id");
    if (device.empty()) {
        detail(res, 400, "Missing X-Device-Id");
        return;
    }
    sendJson(res, 200, Json{{"access_token", issueToken(device)}, {"token_type", "bearer"}});
}

void DevBackend::handleChat(const httplib::Request& req, httplib::Response& res) {
    const std::string device = req.get_header_value("X-Device-Id");
    const std::string token = bearer(req);
    {
        std::lock_guard lock(mutex);
        auto it = tokens.find(token);
        // A token is valid only for the device it was issued to, and only until its expiry.
        const bool valid = !token.empty() && it != tokens.end() && it->second.expires > Clock::now() &&
                           it->second.deviceId == device;
        if (!valid) {
            detail(res, 401, "Could not validate credentials");
            return;
        }
    }
    if (device.empty()) {
        detail(res, 400, "Missing X-Device-Id");
        return;
    }
    // Checks run in this order: 401, then 400, then 415, then 422 for a body that is not JSON,
    // then 422 for a malformed chat request.
    if (req.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
        detail(res, 415, "Content-Type must be application/json");
        return;
    }
    std::optional<Json> parsed = jsonBody(req, res);
    if (!parsed) return;
    Json& body = *parsed;
    if (auto problem = ChatResponder::validate(body)) {
        detail(res, 422, *problem);
        return;
    }
    // rewriteTemplate() takes the mutex on its own, and no lock is held at this point.
    sendJson(res, 200, ChatResponder::completion(ChatResponder::answer(body, rewriteTemplate()), body["model"].get<std::string>()));
}

// Any non-empty bearer is accepted.
void DevBackend::handleSpeech(const httplib::Request& req, httplib::Response& res) {
    if (bearer(req).empty()) {
        detail(res, 401, "Missing bearer key");
        return;
    }
    std::optional<Json> parsed = jsonBody(req, res);
    if (!parsed) return;
    Json& body = *parsed;
    for (const char* key : {"model", "input", "voice"}) {
        if (!body.is_object() || !body.contains(key) || !body[key].is_string()) {
            detail(res, 422, std::string("\"") + key + "\" must be a text.");
            return;
        }
    }
    // Like the hosted service: at most 4,096 characters of input.
    const std::string& input = body["input"].get_ref<const std::string&>();
    std::size_t characters = 0;
    // Counts code points by skipping UTF-8 continuation bytes: "héllo" has 6 bytes and counts as 5
    // characters.
    for (const char c : input) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (characters > 4096) {
        sendJson(res, 400, Json{{"error", Json{{"message", "The input is longer than the maximum of 4096 characters."},
                                               {"type", "invalid_request_error"},
                                               {"code", nullptr}}}});
        return;
    }
    if (options.printSpeechRequests) {
        // The voice as JSON text: quoted, with any control characters escaped.
        std::string voice = body["voice"].dump();
        // Long voice names are cut for the printed line only, while synthesis gets the full voice.
        if (voice.size() > 64) voice = voice.substr(0, 64) + "...";
        std::fprintf(stderr, "oxu-dev-backend: speech in voice %s, %zu characters\n", voice.c_str(), characters);
    }
    res.status = 200;
    res.set_content(SpeechMaker::mp3ForText(input, body["voice"].get<std::string>()), "audio/mpeg");
}

// Runs with the mutex held by its callers. A new job reads "starting". With jobPollsUntilDone 1,
// the first poll reads "processing" and the second "succeeded". jobsFail is checked at poll time,
// so it also affects jobs created earlier.
DevBackend::Json DevBackend::jobState(const std::string& id, const Job& job, bool poll) {
    std::string status = "starting";
    Json output = nullptr;
    if (poll) {
        if (jobsFail) {
            status = "failed";
        } else if (job.polls <= options.jobPollsUntilDone) {
            status = "processing";
        } else {
            status = "succeeded";
            output = Json::array({url("/images/" + id + ".png")});
        }
    }
    Json state{{"id", id}, {"status", status}, {"urls", Json{{"get", url("/jobs/" + id)}}}, {"output", output}};
    if (status == "failed") state["error"] = "The image job failed (scripted).";
    return state;
}

void DevBackend::handleFlux(const httplib::Request& req, httplib::Response& res) {
    if (bearer(req).empty()) {
        detail(res, 401, "Missing bearer token");
        return;
    }
    std::optional<Json> parsed = jsonBody(req, res);
    if (!parsed) return;
    Json& body = *parsed;
    if (!body.is_object() || !body.contains("input") || !body["input"].is_object() || !body["input"].contains("prompt") ||
        !body["input"]["prompt"].is_string()) {
        detail(res, 422, "\"input.prompt\" must be a text.");
        return;
    }
    // The lock is held through the reply, so job ids stay distinct across concurrent requests.
    std::lock_guard lock(mutex);
    const std::string id = "job-" + std::to_string(nextJob++);
    jobs[id] = Job{body["input"]["prompt"].get<std::string>(), 0};
    sendJson(res, 201, jobState(id, jobs[id], false));
}

void DevBackend::handleJob(const httplib::Request& req, httplib::Response& res) {
    if (bearer(req).empty()) {
        detail(res, 401, "Missing bearer token");
        return;
    }
    std::lock_guard lock(mutex);
    auto it = jobs.find(req.matches[1]);
    if (it == jobs.end()) {
        detail(res, 404, "Not found");
        return;
    }
    // Every GET counts as a poll, even one made only to read the state again.
    ++it->second.polls;
    sendJson(res, 200, jobState(it->first, it->second, true));
}

// Any known job's image is served, whatever its status. The picture is drawn from the prompt after
// the lock is released.
void DevBackend::handleImage(const httplib::Request& req, httplib::Response& res) {
    std::string prompt;
    {
        std::lock_guard lock(mutex);
        auto it = jobs.find(req.matches[1]);
        if (it == jobs.end()) {
            detail(res, 404, "Not found");
            return;
        }
        prompt = it->second.prompt;
    }
    res.status = 200;
    res.set_content(PngWriter::pictureForPrompt(prompt), "image/png");
}
