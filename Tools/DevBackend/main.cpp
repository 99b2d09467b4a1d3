// oxu-dev-backend: the local stand-in services on 127.0.0.1, for trying OXU without the
// hosted ones. Usage: oxu-dev-backend [--port N] [--config FILE]
#include "DevBackend.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <pthread.h>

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
    // The signals that end it are taken by this thread alone, with sigwait: blocked before any
    // other thread starts, so that every thread inherits the block.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&endSignals, number);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
    DevBackend backend(options);
    if (!backend.start(port)) {
        std::fprintf(stderr, "oxu-dev-backend: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::fprintf(stderr, "oxu-dev-backend: serving on %s\n", backend.baseUrl().c_str());
    int received = 0;
    while (sigwait(&endSignals, &received) != 0) {}
    std::fprintf(stderr, "oxu-dev-backend: stopping on SIG%s\n", sigabbrev_np(received));
    // It keeps nothing, so it ends here and its port is free at once: stopping in order would
    // wait for every connection still open, however slowly its client sends.
    std::_Exit(0);
}
