// The two options of every program, and the refusal of anything else.
#include "piclib/host/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "piclib/codepage.h"
#include "piclib/host/formatted.h"
#include "piclib/host/messages.h"

namespace pc {
namespace {

constexpr std::string_view helpOption = "--help";
constexpr std::string_view shortHelpOption = "-h";
constexpr std::string_view versionOption = "--version";

// Every program's help: how it is called, then what the program says of itself, then what all
// four share.
std::string wholeHelp(const std::string& program, std::string_view help) {
    const char* const shared =
        tr("\nIn the window, F11 (also Alt+Enter) switches to the whole screen and back.\n"
           "\nOptions:\n  -h, --help  this help\n  --version   name and version\n"
           "  --screen=window    the picture in the window (also BITCAM_SCREEN=window)\n"
           "  --screen=terminal  the picture in the terminal: sixel, kitty graphics or coloured\n"
           "                     symbols; by itself where there is no X or Wayland display\n"
           "\nManual: man bitcam-%s\n");
    return formatted(tr("Usage: bitcam-%s [-h | --help | --version]\n"
                        "       bitcam %s   (in ~/bitcam/work, the pictures in ~/bitcam/bilder)\n"
                        "\n"),
                     program.c_str(), program.c_str()) +
           std::string(help) + formatted(shared, program.c_str());
}

// Like the system's own tools: an answer that did not reach its reader is no success, and a
// line on standard error says so where that still can be written.
int answered(bool written, int status, const std::string& program, TerminalCharset& charset) {
    if (written) return status;
    const std::string reason = std::strerror(errno);
    charset.write(stderr, formatted(tr("%s: write error: %s\n"), program.c_str(), reason.c_str()));
    return status == answeredStatus ? unwrittenAnswerStatus : status;
}

}  // namespace

std::optional<int> answerCommandLine(std::span<const char* const> arguments, std::string_view name,
                                     std::string_view help, TerminalCharset& charset) {
    if (arguments.empty()) return std::nullopt;
    const std::string program(name);
    const auto unknown = std::find_if(arguments.begin(), arguments.end(), [](const char* argument) {
        return argument != helpOption && argument != shortHelpOption && argument != versionOption;
    });
    if (unknown != arguments.end()) {
        // Shown with its control bytes as glyphs, so that an escape in it is no command.
        const bool written =
            charset.write(stderr, formatted(tr("%s: unknown argument \"%s\" (help: %s --help)\n"),
                                            program.c_str(), withControlGlyphs(*unknown).c_str(),
                                            program.c_str()));
        return answered(written, wrongArgumentStatus, program, charset);
    }
    const std::string text = arguments.front() != versionOption
                                 ? wholeHelp(program, help)
                                 : program + " " + BITCAM_VERSION + "\n";
    return answered(charset.write(stdout, text), answeredStatus, program, charset);
}

}  // namespace pc
