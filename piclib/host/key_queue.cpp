// The keyboard queue between the window's thread and the program, with an eventfd to wake a wait.
#include "piclib/host/key_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace pc {
namespace {

void wake(int fd) {
    const eventfd_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

void drain(int fd) {
    eventfd_t count = 0;
    [[maybe_unused]] const ssize_t taken = ::read(fd, &count, sizeof count);
}

}  // namespace

KeyQueue::KeyQueue() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void KeyQueue::typed(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return;
    // Woken under the mutex, so that the drain in takeTyped takes exactly the wakes of the keys
    // it takes in.
    const std::lock_guard lock(mutex_);
    typed_.insert(typed_.end(), bytes.begin(), bytes.end());
    keysTyped_.store(true, std::memory_order_release);
    wake(wakeFd_.get());
}

void KeyQueue::askBreak() {
    breakAsked_.store(true, std::memory_order_release);
    wake(wakeFd_.get());
}

// Called on every look at the queue: nothing typed into the window costs no lock.
void KeyQueue::takeTyped() {
    if (!keysTyped_.load(std::memory_order_acquire)) return;
    const std::lock_guard lock(mutex_);
    drain(wakeFd_.get());
    for (const std::uint8_t byte : typed_) keys_.push_back({byte, true});
    typed_.clear();
    keysTyped_.store(false, std::memory_order_release);
}

bool KeyQueue::empty() {
    takeTyped();
    return keys_.empty();
}

QueuedKey KeyQueue::take() {
    takeTyped();
    const QueuedKey key = keys_.front();
    keys_.pop_front();
    return key;
}

void KeyQueue::push(QueuedKey key) {
    takeTyped();
    keys_.push_back(key);
}

}  // namespace pc
