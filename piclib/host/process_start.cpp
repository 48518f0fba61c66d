// The standard descriptors made sure of, and SIGXFSZ ignored, at a program's start.
#include "piclib/host/process_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace pc {
namespace {

bool isMissing(int fd) {
    return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

// The lowest free number is the missing one, as every lower one is there by then. Output is
// opened for reading only, so a write to it fails as it would have on the closed descriptor
// and a check of it still tells; input reads as ended at once. The descriptor stays the
// process's standard one until it ends, so nothing here closes it.
void fillStandardDescriptors() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (!isMissing(fd)) continue;
        [[maybe_unused]] const int opened = ::open("/dev/null", O_RDONLY);
    }
}

}  // namespace

void settleProcessStart() {
    fillStandardDescriptors();
    // A write past the limit then fails with EFBIG, which the caller reports as a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace pc
