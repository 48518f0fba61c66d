// The host keyboard with standard input a pipe: a wait for a key wakes for a key typed into the
// window, and for a break asked there, while nothing comes on standard input.
#include "piclib/host/host_keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <future>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

class SilentConsole final : public pc::Console {
public:
    void write(std::string_view) override {}
    void clear() override {}
};

// Standard input is a pipe that nobody writes to for as long as this lives; the terminal's
// handlers for breaks are put back as they were afterwards.
class PipedInput {
public:
    PipedInput() {
        EXPECT_EQ(::pipe(pipe_.data()), 0);
        savedInput_ = ::dup(STDIN_FILENO);
        ::dup2(pipe_[0], STDIN_FILENO);
        for (std::size_t i = 0; i < signals_.size(); ++i)
            ::sigaction(signals_[i], nullptr, &savedActions_[i]);
    }
    ~PipedInput() {
        for (std::size_t i = 0; i < signals_.size(); ++i)
            ::sigaction(signals_[i], &savedActions_[i], nullptr);
        ::dup2(savedInput_, STDIN_FILENO);
        ::close(savedInput_);
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }
    void type(char byte) { EXPECT_EQ(::write(pipe_[1], &byte, 1), 1); }

private:
    std::array<int, 2> pipe_{};
    int savedInput_ = -1;
    static constexpr std::array<int, 3> signals_ = {SIGINT, SIGTERM, SIGHUP};
    std::array<struct sigaction, 3> savedActions_{};
};

// The host keyboard on piped standard input, with the window's queue beside it.
struct PipedKeyboard {
    PipedInput input;
    pc::TerminalCharset charset{"UTF-8"};
    pc::Terminal terminal{charset};
    pc::KeyQueue keys;
    SilentConsole console;
    pc::HostKeyboard keyboard{terminal, keys, console};
};

TEST(HostKeyboard, AWaitForAKeyWakesForTheWindow) {
    struct Case {
        const char* what;
        void (*window)(pc::KeyQueue&);
        std::optional<std::uint8_t> key;
    };
    const Case cases[] = {
        {"a key typed into the window", [](pc::KeyQueue& keys) { keys.typed({'x'}); }, 'x'},
        {"a break asked in the window", [](pc::KeyQueue& keys) { keys.askBreak(); }, std::nullopt},
    };
    for (const Case& c : cases) {
        PipedKeyboard piped;
        auto& [input, charset, terminal, keys, console, keyboard] = piped;
        auto key = std::async(std::launch::async, [&keyboard] { return keyboard.waitKey(); });
        std::this_thread::sleep_for(20ms);  // most likely waiting by now; either way it must wake
        std::thread window(c.window, std::ref(keys));
        window.join();
        if (key.wait_for(10s) != std::future_status::ready) {
            ADD_FAILURE() << c.what << " did not wake the wait";
            input.type('?');  // ends the wait
        }
        EXPECT_EQ(key.get(), c.key) << c.what;
    }
}

}  // namespace

// In a line a 0 is the start of an extended key only where a cursor or function key's scan code
// follows it: that key has no place in the line. Any other 0 is the NUL character, kept as typed,
// so that the name it is in stands for no file rather than for a shorter one.
TEST(HostKeyboard, ALineKeepsATypedNulAndDropsExtendedKeys) {
    using namespace std::string_literals;
    struct Case {
        std::string typed;
        std::string line;
    };
    const Case cases[] = {
        {"a\0b\n"s, "a\0b"s},    {"a\0\n"s, "a\0"s},
        {"\0\0b\n"s, "\0\0b"s},  {"a\0Kb\n"s, "ab"},  // cursor left
        {"a\0;\0Db\n"s, "ab"},                        // F1, F10
        {"a\0\0Sb\n"s, "a\0b"s},                      // a NUL, then Delete
    };
    for (const Case& c : cases) {
        PipedKeyboard piped;
        for (const char byte : c.typed) piped.input.type(byte);
        EXPECT_EQ(piped.keyboard.readLine(), c.line) << testing::PrintToString(c.typed);
    }
}
