// The keyboard queue: the window's thread puts its keys and the user's break into it, the
// keyboard puts what standard input typed, and the program takes keys out in the order they came.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "piclib/unique_fd.h"

namespace pc {

struct QueuedKey {
    std::uint8_t byte;  // code page 437; an extended key is a 0 followed by its scan code
    bool echo;          // not shown yet: a line that takes it shows it
};

// The program's side is its thread's alone; the window's side may be called from any thread and
// never waits for the program.
class KeyQueue {
public:
    KeyQueue();
    KeyQueue(const KeyQueue&) = delete;
    KeyQueue& operator=(const KeyQueue&) = delete;

    // The window's side.
    void typed(const std::vector<std::uint8_t>& bytes);  // keys typed into the window
    void askBreak();

    // The program's side. Keys typed into the window join the queue before any look at it.
    bool empty();
    QueuedKey take();  // the first key; the queue must not be empty
    void push(QueuedKey key);
    bool breakAsked() const { return breakAsked_.load(std::memory_order_acquire); }
    // Readable once the window has typed keys or asked for a break since the queue last took
    // keys in, so that a wait for standard input wakes for them. A waiter looks at empty() and
    // breakAsked() before it waits.
    int wakeFd() const { return wakeFd_.get(); }

private:
    void takeTyped();

    std::deque<QueuedKey> keys_;
    std::mutex mutex_;
    std::vector<std::uint8_t> typed_;     // under the mutex
    std::atomic<bool> keysTyped_{false};  // set and cleared under the mutex, read without it
    std::atomic<bool> breakAsked_{false};
    UniqueFd wakeFd_;
};

}  // namespace pc
