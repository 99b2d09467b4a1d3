#include "Log.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <mutex>

Q_LOGGING_CATEGORY(oxuProblem, "oxu.problem", QtWarningMsg)
Q_LOGGING_CATEGORY(oxuTrace, "oxu.trace", QtWarningMsg)

namespace oxulog {

namespace {
std::mutex sinkMutex;
Sink currentSink;

// OXU_DEBUG=1 turns the trace category on, under whatever QT_LOGGING_RULES says (Qt applies
// the environment's rules after the ones set here).
void applyDebugSwitch() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (qEnvironmentVariableIntValue("OXU_DEBUG") > 0) QLoggingCategory::setFilterRules(QStringLiteral("oxu.trace=true"));
    });
}

void emitLine(std::string_view text, bool problem) {
    applyDebugSwitch();
    // Debug level for traces, warning level for problems: a category turned on with
    // "oxu.trace=true" shows its debug lines, and "oxu.problem.warning=false" silences problems.
    const bool shown = problem ? oxuProblem().isWarningEnabled() : oxuTrace().isDebugEnabled();
    if (!shown) return;
    Sink sink;
    {
        std::lock_guard lock(sinkMutex);
        sink = currentSink;
    }
    if (sink) {
        sink(text);
        return;
    }
    // Printed as the caller wrote it: Qt's message pattern would put the category in front.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

bool containsWord(std::string_view haystack, std::string_view word) {
    auto lower = [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); };
    return std::search(haystack.begin(), haystack.end(), word.begin(), word.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != haystack.end();
}
}  // namespace

const QLoggingCategory& problemCategory() { return oxuProblem(); }
const QLoggingCategory& traceCategory() { return oxuTrace(); }

bool isProblem(std::string_view text) {
    const std::string_view prefix = text.substr(0, text.find(':'));
    static constexpr std::array<std::string_view, 8> words{"error",       "fail",        "invalid",   "unavailable",
                                                           "unreadable",  "not found",   "not available",
                                                           "unsatisfiable"};
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return containsWord(prefix, word); });
}

void line(std::string_view text) { emitLine(text, isProblem(text)); }

void warning(std::string_view text) { emitLine(text, true); }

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
