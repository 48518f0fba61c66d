// The two options of every program, and the refusal of anything else.
#include "piclib/host/command_line.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace pc {
namespace {

constexpr std::string_view helpOption = "--help";
constexpr std::string_view versionOption = "--version";

}  // namespace

std::optional<int> answerCommandLine(std::span<const char* const> arguments, std::string_view name,
                                     std::string_view help, TerminalCharset& charset) {
    if (arguments.empty()) return std::nullopt;
    const std::string program(name);
    const auto unknown = std::find_if(arguments.begin(), arguments.end(), [](const char* argument) {
        return argument != helpOption && argument != versionOption;
    });
    if (unknown != arguments.end()) {
        charset.write(stderr, program + ": unbekanntes Argument \"" + *unknown +
                                  "\" (Hilfe: " + program + " " + std::string(helpOption) + ")\n");
        return wrongArgumentStatus;
    }
    if (arguments.front() == helpOption) {
        charset.write(stdout, help);
    } else {
        charset.write(stdout, program + " " + BITCAM_VERSION + "\n");
    }
    return answeredStatus;
}

}  // namespace pc
