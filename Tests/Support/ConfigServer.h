/*
 * Runs a cpp-httplib server on a thread of its own, on a loopback port the system picks, for tests
 * of the configuration client. One mutex guards the body, status, version and counters, which the
 * publishing test thread and the answering server thread share. A condition variable wakes held
 * watch requests when a newer version is set or the server stops. Destruction sets the stop flag
 * before stopping the server, so held requests end and join can return.
 */
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// A loopback configuration service on 127.0.0.1, port 0. GET /config answers the current body;
// GET /config?watch=N holds the request until a version above N is set (or the hold ends: 304).
class ConfigServer {
public:
    ConfigServer() {
        server.Get("/config", [this](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock lock(mutex);
            ++requests;
            if (request.has_param("watch")) {
                ++watches;
                const long long known = std::stoll(request.get_param_value("watch"));
                // Wakes early on stop or on a version above the caller's; otherwise gives up after
                // holdMs.
                changed.wait_for(lock, std::chrono::milliseconds(holdMs), [&] { return stopping || version > known; });
                // Woken without a newer version, by timeout or stop, the watcher gets 304 and no
                // body.
                if (version <= known) {
                    response.status = 304;
                    return;
                }
            }
            response.status = status;
            response.set_content(body, "application/json");
        });
        // Binding to port 0 lets the system choose a free port, read back for url().
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ConfigServer() {
        {
            std::lock_guard lock(mutex);
            // Set under the lock so a watcher cannot check the predicate and then sleep through
            // the wake-up.
            stopping = true;
        }
        changed.notify_all();
        server.stop();
        thread.join();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/config"; }

    // Serves {"version": v, "entries": entries} from now on and wakes the watchers.
    void publish(long long v, const std::string& entriesJson) {
        setBody("{\"version\":" + std::to_string(v) + ",\"entries\":" + entriesJson + "}", 200, v);
    }
    void setBody(const std::string& text, int httpStatus = 200, long long v = 0) {
        {
            std::lock_guard lock(mutex);
            body = text;
            status = httpStatus;
            // setBody's default version of 0 keeps watchers that already know version 0 or later
            // held.
            version = v;
        }
        changed.notify_all();
    }
    int requestCount() {
        std::lock_guard lock(mutex);
        return requests;
    }
    int watchCount() {
        std::lock_guard lock(mutex);
        return watches;
    }

    // How long a watch request is held before answering 304.
    int holdMs = 3000;

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::string body = "{}";
    int status = 200;
    long long version = 0;
    int requests = 0;
    int watches = 0;
    bool stopping = false;
};
