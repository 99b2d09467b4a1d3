#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The console logging functions. Lines go to stderr as they are (the callers carry their own
// prefixes) through two Qt logging categories:
//  - "oxu.problem": warnings, shown by default: every line written with warning() (a line that
//    tells why something is missing or failed), and a line() whose prefix names an error or a
//    failure;
//  - "oxu.trace": every other diagnostic line (configuration dumps, "===> …" traces), hidden
//    unless OXU_DEBUG=1 or QT_LOGGING_RULES (for example "oxu.trace=true") turns it on.
// A sink installed by a test receives the lines whose category is on, as stderr would.
class QLoggingCategory;

namespace oxulog {

const QLoggingCategory& problemCategory();
const QLoggingCategory& traceCategory();

void line(std::string_view text);
// A warning whatever its wording: the caller says the line reports a problem (a file kept aside
// as unreadable, a data file missing so a feature stays empty, a setting that could not be used).
void warning(std::string_view text);

// Whether a line() reports a problem: its prefix (the text before the first ':') names an error,
// a failure or something missing. The value after the prefix is not looked at, so user text
// quoted in a trace line never makes it loud.
bool isProblem(std::string_view text);

// How a secret is shown in any printed line: "<set, N chars>" or "<empty>".
std::string redacted(std::string_view secret);

// Replaces the sink (nullptr restores stderr); returns the previous one.
using Sink = std::function<void(std::string_view)>;
Sink setSink(Sink sink);

}  // namespace oxulog
