// The keyboard queue that the window and standard input both feed, in the order keys arrive.
#pragma once

#include <cstdint>
#include <deque>

namespace pc {

struct QueuedKey {
    std::uint8_t byte;  // code page 437; an extended key is a 0 followed by its scan code
    bool echo;          // not shown yet: a line that takes it shows it
};

using KeyQueue = std::deque<QueuedKey>;

}  // namespace pc
