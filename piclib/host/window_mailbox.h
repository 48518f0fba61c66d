// What the program and the window's own thread hand each other: the latest picture, typed keys,
// and the user's break.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "piclib/host/key_queue.h"
#include "piclib/vga.h"

namespace pc {

// The part of each plane that the 640x480 screen shows.
inline constexpr std::size_t visiblePlaneBytes = std::size_t{bytesPerLine} * screenHeight;
using VisiblePlanes = std::array<std::array<std::uint8_t, visiblePlaneBytes>, planeCount>;

// The program never waits for the window: a picture posted replaces one the window has not
// taken yet, and keys and the break are looked at without blocking.
class WindowMailbox {
public:
    using Clock = std::chrono::steady_clock;

    WindowMailbox();

    // The program's side.
    void postPicture(const VgaScreen& screen);
    void takeKeys(KeyQueue& keys);  // the keys typed into the window since the last call
    bool breakAsked() const { return breakAsked_.load(std::memory_order_acquire); }
    void stopWindow();

    // The window's side.
    enum class Wake { picture, poll, stop };
    // Sleeps until a new picture may be shown (not before showFrom), the window is to stop, or
    // pollBy has come.
    Wake waitForWork(Clock::time_point showFrom, Clock::time_point pollBy);
    const VisiblePlanes& takePicture();  // the latest picture posted
    void typed(const std::vector<std::uint8_t>& bytes);
    void askBreak();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::unique_ptr<VisiblePlanes> posted_;
    std::unique_ptr<VisiblePlanes> taken_;
    bool fresh_ = false;
    bool stopping_ = false;
    std::vector<std::uint8_t> typed_;
    std::atomic<bool> keysTyped_{false};  // set and cleared under the mutex, read without it
    std::atomic<bool> breakAsked_{false};
};

}  // namespace pc
