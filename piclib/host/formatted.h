// Text made from a printf format: the host's messages keep their whole wording in one literal, so
// that a translation can move the parts it fills in.
#pragma once

#include <string>

namespace pc {

[[gnu::format(printf, 1, 2)]] std::string formatted(const char* format, ...);

}  // namespace pc
