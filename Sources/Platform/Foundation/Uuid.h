#pragma once

#include <string>

namespace uuid {
// A new random UUID in its 36-character form, upper case ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
std::string upper();
// The same form in lower case, as the device's client id uses it.
std::string lower();
}  // namespace uuid
