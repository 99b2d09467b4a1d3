#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Ids of conversations and tutors: a time in whole seconds since 1970 as decimal text. Two made
// within one second would share it, so an id already taken moves on to the next free second.
namespace timestampid {

std::string nextFree(std::int64_t seconds, const std::function<bool(const std::string&)>& isTaken);

}  // namespace timestampid
