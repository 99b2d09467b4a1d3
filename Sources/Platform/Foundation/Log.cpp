#include "Log.h"

#include <cstdio>
#include <mutex>

namespace oxulog {

namespace {
std::mutex sinkMutex;
Sink currentSink;
}  // namespace

void line(std::string_view text) {
    Sink sink;
    {
        std::lock_guard lock(sinkMutex);
        sink = currentSink;
    }
    if (sink) {
        sink(text);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

std::string redacted(std::string_view secret) {
    if (secret.empty()) return "<empty>";
    return "<set, " + std::to_string(secret.size()) + " chars>";
}

Sink setSink(Sink sink) {
    std::lock_guard lock(sinkMutex);
    std::swap(sink, currentSink);
    return sink;
}

}  // namespace oxulog
