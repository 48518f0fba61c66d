// What the program hands the window's own thread: the latest picture, and the end of the window.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "piclib/vga.h"

namespace pc {

// The part of each plane that the 640x480 screen shows.
inline constexpr std::size_t visiblePlaneBytes = std::size_t{bytesPerLine} * screenHeight;
using VisiblePlanes = std::array<std::array<std::uint8_t, visiblePlaneBytes>, planeCount>;

// The program never waits for the window: a picture posted replaces one the window has not
// taken yet. The window's keys and the user's break go to the keyboard queue instead.
class WindowMailbox {
public:
    using Clock = std::chrono::steady_clock;

    WindowMailbox();

    // The program's side. postPicture says whether the window sleeps until it is woken.
    bool postPicture(const VgaScreen& screen);
    void stopWindow();

    // The window's side.
    enum class Wake { picture, poll, stop };
    // Sleeps until a new picture may be shown (not before showFrom), the window is to stop, or
    // pollBy has come.
    Wake waitForWork(Clock::time_point showFrom, Clock::time_point pollBy);
    const VisiblePlanes& takePicture();  // the latest picture posted
    // True where no picture waits to be shown: the window may then sleep until it is woken, and
    // the next picture posted asks for that, until the window looks for work again.
    bool restsUntilWoken();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::unique_ptr<VisiblePlanes> posted_;
    std::unique_ptr<VisiblePlanes> taken_;
    bool fresh_ = false;
    bool stopping_ = false;
    bool resting_ = false;
};

}  // namespace pc
