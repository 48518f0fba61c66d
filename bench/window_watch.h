// What the X display really shows in a program's window, looked at from a thread of its own.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bench {

// The colour indices of the top left corner of the 640x480 screen as the window shows it.
inline constexpr int watchedWidth = 128;
inline constexpr int watchedLines = 32;
using WatchedPixels = std::array<std::uint8_t, watchedWidth * watchedLines>;

struct Sighting {
    std::uint64_t atUs;  // CLOCK_MONOTONIC, as the host's clock
    int picture;         // what identify() made of it, -1 for none
};

// Grabs the window titled so from $DISPLAY every couple of milliseconds, scaled back to the
// screen's pixels, and notes each change of what identify() sees in it.
class WindowWatch {
public:
    WindowWatch(std::string title, std::function<int(const WatchedPixels&)> identify);
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    std::vector<Sighting> sightings();  // those so far, and a fresh start
    bool sawWindow() const { return sawWindow_.load(); }

private:
    void watch();

    std::string title_;
    std::function<int(const WatchedPixels&)> identify_;
    std::mutex mutex_;
    std::vector<Sighting> sightings_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> sawWindow_{false};
    std::thread thread_;
};

}  // namespace bench
