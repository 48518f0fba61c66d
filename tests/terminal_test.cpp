// The terminal's guard on the way out: a deadly signal puts the terminal back, and the program
// still dies of that signal.
#include "piclib/host/terminal.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A second terminal in the same process, as a test or a benchmark makes one per run, must not
// take the first one's handler for the signal's own action.
TEST(TerminalDeathTest, ASignalAfterASecondTerminalStillEndsTheProgramAsThatSignal) {
    EXPECT_EXIT(
        {
            pc::TerminalCharset charset{"UTF-8"};
            { pc::Terminal first{charset}; }
            pc::Terminal second{charset};
            std::raise(SIGUSR1);
        },
        testing::KilledBySignal(SIGUSR1), "");
}

}  // namespace
