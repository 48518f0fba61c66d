// The keyboard queue between the window's thread and the program: keys in order, the break, and
// the wake of a wait for standard input.
#include "piclib/host/key_queue.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <thread>
#include <vector>

namespace {

bool wakes(const pc::KeyQueue& keys) {
    pollfd wake{keys.wakeFd(), POLLIN, 0};
    return ::poll(&wake, 1, 0) == 1;
}

TEST(KeyQueue, TypedKeysJoinTheQueueInOrderAsNotYetShown) {
    pc::KeyQueue keys;
    keys.push({'x', false});
    EXPECT_FALSE(keys.empty());
    keys.typed({'a', 0, 0x48});
    keys.typed({});
    keys.typed({0x8e});
    const std::vector<std::uint8_t> expected = {'x', 'a', 0, 0x48, 0x8e};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_FALSE(keys.empty()) << "key " << i;
        const pc::QueuedKey key = keys.take();
        EXPECT_EQ(key.byte, expected[i]) << "key " << i;
        EXPECT_EQ(key.echo, i > 0) << "key " << i;
    }
    EXPECT_TRUE(keys.empty());
}

TEST(KeyQueue, ABreakStaysAsked) {
    pc::KeyQueue keys;
    EXPECT_FALSE(keys.breakAsked());
    keys.askBreak();
    EXPECT_TRUE(keys.breakAsked());
    EXPECT_TRUE(keys.breakAsked());
}

// A keyboard that waits for standard input wakes for the window's keys and its break, and does
// not wake again for keys it has taken in.
TEST(KeyQueue, TheWindowsKeysAndBreakWakeAWait) {
    pc::KeyQueue keys;
    EXPECT_FALSE(wakes(keys));
    std::thread([&keys] { keys.typed({'a'}); }).join();
    EXPECT_TRUE(wakes(keys));
    EXPECT_FALSE(keys.empty());
    EXPECT_FALSE(wakes(keys)) << "a wake left after the keys were taken in";
    keys.take();
    std::thread([&keys] { keys.askBreak(); }).join();
    EXPECT_TRUE(wakes(keys));
}

}  // namespace
