// The handover between the program and the window's thread, under one mutex held only briefly.
#include "piclib/host/window_mailbox.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pc {

// Passes pictures from one thread to another through two buffers. postPicture overwrites posted_,
// and takePicture swaps it with taken_, so the taker reads its picture after the lock is released
// while the next one is being copied in. waitForWork sets stopping before a picture, and a picture
// before a poll.
WindowMailbox::WindowMailbox()
    : posted_(std::make_unique<VisiblePlanes>()), taken_(std::make_unique<VisiblePlanes>()) {}

bool WindowMailbox::postPicture(const VgaScreen& screen) {
    bool resting = false;
    {
        const std::lock_guard lock(mutex_);
        for (int k = 0; k < planeCount; ++k) {
            std::memcpy((*posted_)[k].data(), screen.planes[k].data(), visiblePlaneBytes);
        }
        fresh_ = true;
        resting = std::exchange(resting_, false);
    }
    wake_.notify_one();
    return resting;
}

void WindowMailbox::stopWindow() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
}

WindowMailbox::Wake WindowMailbox::waitForWork(Clock::time_point showFrom,
                                               Clock::time_point pollBy) {
    std::unique_lock lock(mutex_);
    resting_ = false;
    for (;;) {
        if (stopping_) return Wake::stop;
        const Clock::time_point now = Clock::now();
        if (fresh_ && now >= showFrom) return Wake::picture;
        if (now >= pollBy) return Wake::poll;
        // A waiting picture that is not yet due ends the sleep at showFrom if that comes before
        // pollBy; the loop then tests everything afresh, so a spurious wake does no harm.
        wake_.wait_until(lock, fresh_ ? std::min(showFrom, pollBy) : pollBy);
    }
}

bool WindowMailbox::restsUntilWoken() {
    const std::lock_guard lock(mutex_);
    resting_ = !fresh_;
    return resting_;
}

const VisiblePlanes& WindowMailbox::takePicture() {
    const std::lock_guard lock(mutex_);
    std::swap(posted_, taken_);
    fresh_ = false;
    return *taken_;
}

}  // namespace pc
