/*
 * Turns a seconds count into decimal text, moving one second on while isTaken reports it used.
 */
#include "TimestampId.h"

namespace timestampid {

std::string nextFree(std::int64_t seconds, const std::function<bool(const std::string&)>& isTaken) {
    std::string id = std::to_string(seconds);
    while (isTaken && isTaken(id)) id = std::to_string(++seconds);
    return id;
}

}  // namespace timestampid
