// Standard input's bytes with the time each of them arrived, whenever the program reads them.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace pc {

// The monotonic clock in microseconds, as the stamps give it.
std::uint64_t steadyUs();

// Bytes that arrived together: a terminal writes each key's bytes in one go.
struct Arrival {
    std::size_t count;
    std::uint64_t atUs;
};

// A terminal's input, watched by a thread of its own that notes when more bytes wait than it
// knew of. It takes none of them: a key that the program never reads stays for the shell, and
// a program in the background reads nothing. So bytes that wait long for the program still tell
// which of them came together and which were typed apart.
class StampedInput {
public:
    explicit StampedInput(int fd);
    ~StampedInput();
    StampedInput(const StampedInput&) = delete;
    StampedInput& operator=(const StampedInput&) = delete;

    // read(2) of up to size bytes, with the arrivals that the bytes read make up, oldest first;
    // bytes that the watch had not seen yet arrived now.
    ssize_t read(char* buffer, std::size_t size, std::vector<Arrival>& arrivals);
    // What waits to be read, oldest first.
    std::vector<Arrival> waiting();

private:
    void watch();
    bool notice(std::uint64_t nowUs);  // under the lock; false once the input is gone

    int fd_;
    std::mutex mutex_;
    std::deque<Arrival> waiting_;  // under the mutex
    std::atomic<bool> stopping_{false};
    std::thread watcher_;
};

}  // namespace pc
