// A program's command line on the host: --help and --version are answered before any dialogue.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "piclib/host/terminal_charset.h"

namespace pc {

// The statuses of an answered command line.
constexpr int answeredStatus = 0;
constexpr int wrongArgumentStatus = 2;
constexpr int unwrittenAnswerStatus = 1;  // the help or the version could not be written

// Answers the arguments (without the program's own name) of the program called name: nothing
// when there are none, so the program runs as it always has; else the status after the help or
// the version went to standard output, or after a one-line message on standard error refused
// an argument, all in the user's language. An answer that could not be written is told on
// standard error and ends with unwrittenAnswerStatus; a refusal keeps its own status. help is
// what the program's help says of it, translated, in UTF-8; the call, the window's keys, the
// options and the manual page are added around it.
std::optional<int> answerCommandLine(std::span<const char* const> arguments, std::string_view name,
                                     std::string_view help, TerminalCharset& charset);

}  // namespace pc
