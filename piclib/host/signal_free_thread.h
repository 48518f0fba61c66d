// Threads that leave every signal to the program's own thread.
#pragma once

#include <functional>
#include <thread>

namespace pc {

// Breaks, kills and suspends belong to the program's thread, where the terminal handles them;
// only the faults stay open, since the kernel ends a thread that blocks its fault without running
// any handler. No thread comes back where none could be started.
std::thread startWithoutSignals(std::function<void()> work);

}  // namespace pc
