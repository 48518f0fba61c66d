// SDL for the whole run: set up quietly before the first use, shut down on every way out.
#pragma once

#include <string_view>

#include "piclib/unique_fd.h"

namespace pc {

// Hints and logging before SDL starts: no signal handlers of its own (a break is the
// terminal's), no waiting for the display's refresh, pictures drawn in memory, and no log lines
// on the console.
void prepareSdl(std::string_view programName);
void quitSdl();

// Keeps what libraries print while they look for a display or a sound card off the console,
// as long as it lives.
class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    UniqueFd savedStderr_;
};

}  // namespace pc
