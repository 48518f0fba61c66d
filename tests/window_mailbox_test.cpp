// The handover to the window's thread: the latest picture whole, keys in order, prompt wake-ups.
#include "piclib/host/window_mailbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

using pc::WindowMailbox;
using Clock = WindowMailbox::Clock;
using namespace std::chrono_literals;

// Every byte differs from its neighbours, between planes and between pictures, so that a swapped
// plane, a shifted copy or an older picture shows.
std::unique_ptr<pc::VgaScreen> screenNumbered(unsigned picture) {
    auto screen = std::make_unique<pc::VgaScreen>();
    for (unsigned k = 0; k < pc::planeCount; ++k) {
        for (unsigned i = 0; i < screen->planes[k].size(); ++i)
            screen->planes[k][i] =
                static_cast<std::uint8_t>(i * 7 + i / 251 + k * 61 + picture * 13);
    }
    return screen;
}

void expectVisiblePart(const pc::VisiblePlanes& planes, const pc::VgaScreen& screen) {
    for (int k = 0; k < pc::planeCount; ++k) {
        EXPECT_TRUE(std::equal(planes[k].begin(), planes[k].end(), screen.planes[k].begin()))
            << "plane " << k;
    }
}

TEST(WindowMailbox, TheLatestPictureWinsAndIsTakenOnce) {
    WindowMailbox mailbox;
    const auto older = screenNumbered(1);
    const auto latest = screenNumbered(2);
    mailbox.postPicture(*older);
    mailbox.postPicture(*latest);
    const auto now = Clock::now();
    ASSERT_EQ(mailbox.waitForWork(now, now), WindowMailbox::Wake::picture);
    expectVisiblePart(mailbox.takePicture(), *latest);
    EXPECT_EQ(mailbox.waitForWork(now, Clock::now()), WindowMailbox::Wake::poll);

    // The buffer the window drew from becomes the one the next picture goes into.
    const auto next = screenNumbered(3);
    mailbox.postPicture(*next);
    ASSERT_EQ(mailbox.waitForWork(now, Clock::now()), WindowMailbox::Wake::picture);
    expectVisiblePart(mailbox.takePicture(), *next);
}

TEST(WindowMailbox, APictureWaitsForItsTimeButNotForAStop) {
    WindowMailbox mailbox;
    mailbox.postPicture(*screenNumbered(1));
    const auto now = Clock::now();
    EXPECT_EQ(mailbox.waitForWork(now + 1h, now), WindowMailbox::Wake::poll);
    EXPECT_EQ(mailbox.waitForWork(now, now), WindowMailbox::Wake::picture);
    mailbox.stopWindow();
    EXPECT_EQ(mailbox.waitForWork(now, now), WindowMailbox::Wake::stop);
}

// A window that rests until it is woken is asked to wake by the first picture posted after it
// said so, and by no other.
TEST(WindowMailbox, OnlyThePictureAfterARestAsksToWakeTheWindow) {
    WindowMailbox mailbox;
    const auto picture = screenNumbered(1);
    EXPECT_FALSE(mailbox.postPicture(*picture)) << "the window never rested";
    EXPECT_FALSE(mailbox.restsUntilWoken()) << "a picture waits";
    const auto now = Clock::now();
    ASSERT_EQ(mailbox.waitForWork(now, now), WindowMailbox::Wake::picture);
    mailbox.takePicture();
    EXPECT_TRUE(mailbox.restsUntilWoken());
    EXPECT_TRUE(mailbox.postPicture(*picture));
    EXPECT_FALSE(mailbox.postPicture(*picture)) << "asked twice";
    ASSERT_EQ(mailbox.waitForWork(now, now), WindowMailbox::Wake::picture);
    mailbox.takePicture();
    EXPECT_TRUE(mailbox.restsUntilWoken());
    EXPECT_EQ(mailbox.waitForWork(now, now), WindowMailbox::Wake::poll);
    EXPECT_FALSE(mailbox.postPicture(*picture)) << "the window looked again since its rest";
}

// A window asleep until its next look at the events wakes at once for a picture or a stop.
TEST(WindowMailbox, PictureAndStopWakeASleepingWindow) {
    struct Case {
        const char* what;
        void (*wake)(WindowMailbox&);
        WindowMailbox::Wake expected;
    };
    static const auto picture = screenNumbered(1);
    const Case cases[] = {
        {"picture", [](WindowMailbox& m) { m.postPicture(*picture); },
         WindowMailbox::Wake::picture},
        {"stop", [](WindowMailbox& m) { m.stopWindow(); }, WindowMailbox::Wake::stop},
    };
    for (const Case& c : cases) {
        WindowMailbox mailbox;
        auto woken = std::async(std::launch::async, [&mailbox] {
            return mailbox.waitForWork(Clock::now(), Clock::now() + 1h);
        });
        std::this_thread::sleep_for(20ms);  // most likely asleep by now; either way it must wake
        c.wake(mailbox);
        ASSERT_EQ(woken.wait_for(10s), std::future_status::ready) << c.what << " did not wake it";
        EXPECT_EQ(woken.get(), c.expected) << c.what;
    }
}

// The program posts pictures as fast as it can while the window takes them: every picture the
// window gets is one whole picture, never older than one it had before, and the last one posted
// is shown in the end.
TEST(WindowMailbox, AWindowTakingPicturesWhileTheyArePostedGetsThemWhole) {
    constexpr unsigned pictures = 250;  // each one byte value
    std::vector<std::unique_ptr<pc::VgaScreen>> screens;
    for (unsigned n = 0; n < pictures; ++n) {
        screens.push_back(std::make_unique<pc::VgaScreen>());
        for (auto& plane : screens.back()->planes) plane.fill(static_cast<std::uint8_t>(n));
    }
    WindowMailbox mailbox;
    std::vector<unsigned> torn;
    std::vector<unsigned> taken;
    std::atomic<unsigned> lastTaken{0};
    std::thread window([&] {
        for (;;) {
            const auto now = Clock::now();
            const auto wake = mailbox.waitForWork(now, now + 10ms);
            if (wake == WindowMailbox::Wake::stop) return;
            if (wake != WindowMailbox::Wake::picture) continue;
            const pc::VisiblePlanes& planes = mailbox.takePicture();
            const std::uint8_t first = planes[0][0];
            for (const auto& plane : planes) {
                for (const std::uint8_t byte : plane) {
                    if (byte != first) {
                        torn.push_back(first);
                        break;
                    }
                }
            }
            taken.push_back(first);
            lastTaken = first;
        }
    });
    for (const auto& screen : screens) mailbox.postPicture(*screen);
    const auto deadline = Clock::now() + 10s;
    while (lastTaken != pictures - 1 && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
    mailbox.stopWindow();
    window.join();
    EXPECT_TRUE(torn.empty()) << torn.size() << " torn pictures, the first showing " << torn[0];
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back(), pictures - 1) << "the last picture was not shown";
    EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end()));
    EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end()) << "a picture twice";
}

}  // namespace
