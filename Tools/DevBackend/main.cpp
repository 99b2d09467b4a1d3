// oxu-dev-backend: the local stand-in services on 127.0.0.1, for trying OXU without the
// hosted ones. Usage: oxu-dev-backend [--port N] [--config FILE]
#include "DevBackend.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {
volatile std::sig_atomic_t quit = 0;
void onSignal(int) { quit = 1; }
}  // namespace

int main(int argc, char** argv) {
    int port = 8765;
    DevBackend::Options options;
    options.printSpeechRequests = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (arg == "--config" && i + 1 < argc) {
            options.configPath = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--port N] [--config FILE]\n", argv[0]);
            return 2;
        }
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    DevBackend backend(options);
    if (!backend.start(port)) {
        std::fprintf(stderr, "oxu-dev-backend: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::fprintf(stderr, "oxu-dev-backend: serving on %s\n", backend.baseUrl().c_str());
    while (!quit) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    backend.stop();
    return 0;
}
