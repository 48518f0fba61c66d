// The I/O floor of a program's run: its own file operations again, as plain file calls.
#pragma once

#include <cstddef>
#include <vector>

#include "bench/scripted_host.h"

namespace bench {

struct ReplayStep {
    enum class Call { open, read, write, close } call;
    int openFlags = 0;
    const char* hostPath = nullptr;  // into the log the plan was made from
    std::size_t bytes = 0;
};

// Events first to last (not included) of a run's log, as steps for replaySeconds. Each opening
// of a file reads or writes as many bytes as the file holds, shared evenly among its calls; an
// open that finds no file is tried again the same way; a size look-up shows in the log as a read
// and is done as one. Plan after the run, while the files are as the program left them.
std::vector<ReplayStep> planReplay(const std::vector<FileEvent>& events, std::size_t first,
                                   std::size_t last);

// Does the steps with open, read, write and close on the same host paths and returns the
// seconds they took.
double replaySeconds(const std::vector<ReplayStep>& steps);

}  // namespace bench
