// The plain file calls under a program's run, planned from its log and timed.
#include "bench/file_replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

namespace bench {
namespace {

using Call = ReplayStep::Call;

bool transfers(pc::FileOp op) {
    return op == pc::FileOp::read || op == pc::FileOp::write;
}

std::size_t fileBytes(const std::string& hostPath) {
    struct stat status {};
    return ::stat(hostPath.c_str(), &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
}

// The program opens every existing file for reading and writing; a create replaces the file.
int flagsOf(pc::FileOp op) {
    return op == pc::FileOp::create ? O_RDWR | O_CREAT | O_TRUNC : O_RDWR;
}

}  // namespace

std::vector<ReplayStep> planReplay(const std::vector<FileEvent>& events, std::size_t first,
                                   std::size_t last) {
    std::vector<ReplayStep> steps;
    for (std::size_t i = first; i < last; ++i) {
        const FileEvent& opening = events[i];
        if (opening.op != pc::FileOp::open && opening.op != pc::FileOp::create) continue;
        steps.push_back({Call::open, flagsOf(opening.op), opening.hostPath.c_str(), 0});
        std::size_t end = i + 1;
        while (end < last && transfers(events[end].op)) ++end;
        const std::size_t calls = end - (i + 1);
        const std::size_t bytes = calls == 0 ? 0 : fileBytes(opening.hostPath) / calls;
        for (std::size_t k = i + 1; k < end; ++k) {
            const Call call = events[k].op == pc::FileOp::read ? Call::read : Call::write;
            steps.push_back({call, 0, nullptr, bytes});
        }
        // An open that found nothing has no close in the log; the replay's close is then a no-op.
        steps.push_back({Call::close, 0, nullptr, 0});
        i = end < last && events[end].op == pc::FileOp::close ? end : end - 1;
    }
    return steps;
}

double replaySeconds(const std::vector<ReplayStep>& steps) {
    static std::uint8_t buffer[1 << 16];
    const auto start = std::chrono::steady_clock::now();
    int fd = -1;
    for (const ReplayStep& step : steps) {
        switch (step.call) {
            case Call::open:
                fd = ::open(step.hostPath, step.openFlags | O_CLOEXEC, 0666);
                break;
            case Call::read:
                if (::read(fd, buffer, step.bytes) < 0) return -1;
                break;
            case Call::write:
                if (::write(fd, buffer, step.bytes) < 0) return -1;
                break;
            case Call::close:
                if (fd >= 0) ::close(fd);
                fd = -1;
                break;
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
