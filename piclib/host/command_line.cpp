// The two options of every program, and the refusal of anything else.
#include "piclib/host/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "piclib/codepage.h"

namespace pc {
namespace {

constexpr std::string_view helpOption = "--help";
constexpr std::string_view shortHelpOption = "-h";
constexpr std::string_view versionOption = "--version";

// Every program's help: how it is called, then what the program says of itself, then what all
// four share.
std::string wholeHelp(const std::string& program, std::string_view help) {
    std::string text = "Aufruf: bitcam-" + program + " [-h | --help | --version]\n        bitcam " +
                       program + "   (in ~/bitcam/work, die Bilder in ~/bitcam/bilder)\n\n";
    text += help;
    text +=
        "\nIm Fenster schaltet F11 (auch Alt+Enter) auf den ganzen Bildschirm und zurück.\n"
        "\nOptionen:\n  -h, --help  diese Hilfe\n  --version   Name und Version\n"
        "  --screen=window    das Bild im Fenster (auch BITCAM_SCREEN=window)\n"
        "  --screen=terminal  das Bild im Terminal: Sixel, Kitty-Grafik oder farbige Zeichen;\n"
        "                     ohne X- oder Wayland-Anzeige von selbst\n"
        "\nHandbuch: man bitcam-" +
        program + "\n";
    return text;
}

// Like the system's own tools: an answer that did not reach its reader is no success, and a
// line on standard error says so where that still can be written.
int answered(bool written, int status, const std::string& program, TerminalCharset& charset) {
    if (written) return status;
    const std::string reason = std::strerror(errno);
    charset.write(stderr, program + ": write error: " + reason + "\n");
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
            charset.write(stderr, program + ": unbekanntes Argument \"" +
                                      withControlGlyphs(*unknown) + "\" (Hilfe: " + program + " " +
                                      std::string(helpOption) + ")\n");
        return answered(written, wrongArgumentStatus, program, charset);
    }
    const std::string text = arguments.front() != versionOption
                                 ? wholeHelp(program, help)
                                 : program + " " + BITCAM_VERSION + "\n";
    return answered(charset.write(stdout, text), answeredStatus, program, charset);
}

}  // namespace pc
