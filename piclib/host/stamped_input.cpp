// The watch over a terminal's input: how many bytes wait, and since when.
#include "piclib/host/stamped_input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "piclib/host/signal_free_thread.h"

namespace pc {
namespace {

// While bytes wait unread the input stays readable, so the watch looks again this often for
// more; well below the time that tells keys typed apart from the bytes of one key.
constexpr int lookIntervalMs = 1;
// With nothing waiting it sleeps until bytes come, and at most this long, to see whether it is to
// stop: a descriptor to wake it would be one fewer for the program.
constexpr int stopLookIntervalMs = 20;

// The first count bytes of what waits, taken out as the arrivals they belong to.
std::vector<Arrival> takeFront(std::deque<Arrival>& waiting, std::size_t count) {
    std::vector<Arrival> taken;
    while (count > 0 && !waiting.empty()) {
        Arrival& first = waiting.front();
        const std::size_t part = std::min(count, first.count);
        taken.push_back({part, first.atUs});
        first.count -= part;
        count -= part;
        if (first.count == 0) waiting.pop_front();
    }
    return taken;
}

}  // namespace

std::uint64_t steadyUs() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

StampedInput::StampedInput(int fd) : fd_(fd) {
    watcher_ = startWithoutSignals([this] { watch(); });
}

StampedInput::~StampedInput() {
    stopping_ = true;
    if (watcher_.joinable()) watcher_.join();
}

ssize_t StampedInput::read(char* buffer, std::size_t size, std::vector<Arrival>& arrivals) {
    const std::lock_guard lock(mutex_);
    const std::uint64_t nowUs = steadyUs();
    notice(nowUs);
    const ssize_t count = ::read(fd_, buffer, size);
    if (count <= 0) return count;
    const auto wanted = static_cast<std::size_t>(count);
    std::vector<Arrival> taken = takeFront(waiting_, wanted);
    std::size_t stamped = 0;
    for (const Arrival& arrival : taken) stamped += arrival.count;
    if (stamped < wanted) taken.push_back({wanted - stamped, nowUs});
    arrivals.insert(arrivals.end(), taken.begin(), taken.end());
    return count;
}

std::vector<Arrival> StampedInput::waiting() {
    const std::lock_guard lock(mutex_);
    notice(steadyUs());
    return {waiting_.begin(), waiting_.end()};
}

// Fewer bytes than known wait where another reader took some: the shell while the program was
// stopped, or the look for the terminal's answers. The oldest went first.
bool StampedInput::notice(std::uint64_t nowUs) {
    int count = 0;
    if (::ioctl(fd_, FIONREAD, &count) != 0 || count < 0) return false;
    std::size_t known = 0;
    for (const Arrival& arrival : waiting_) known += arrival.count;
    const auto waitingNow = static_cast<std::size_t>(count);
    if (waitingNow > known) {
        waiting_.push_back({waitingNow - known, nowUs});
    } else {
        takeFront(waiting_, known - waitingNow);
    }
    return true;
}

void StampedInput::watch() {
    while (!stopping_) {
        bool bytesWait = false;
        {
            const std::lock_guard lock(mutex_);
            if (!notice(steadyUs())) return;
            bytesWait = !waiting_.empty();
        }
        pollfd input{bytesWait ? -1 : fd_, POLLIN, 0};
        if (::poll(&input, 1, bytesWait ? lookIntervalMs : stopLookIntervalMs) < 0 &&
            errno != EINTR) {
            return;
        }
        // A hung-up terminal stays readable with nothing to read; the program hears of it.
        if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) return;
    }
}

}  // namespace pc
