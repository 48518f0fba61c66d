// The two options of every program, and the refusal of anything else.
#include "piclib/host/command_line.h"

#include <algorithm>
#include <cstdio>
#include <string>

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
        "\nHandbuch: man bitcam-" +
        program + "\n";
    return text;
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
        charset.write(stderr, program + ": unbekanntes Argument \"" + *unknown +
                                  "\" (Hilfe: " + program + " " + std::string(helpOption) + ")\n");
        return wrongArgumentStatus;
    }
    if (arguments.front() != versionOption) {
        charset.write(stdout, wholeHelp(program, help));
    } else {
        charset.write(stdout, program + " " + BITCAM_VERSION + "\n");
    }
    return answeredStatus;
}

}  // namespace pc
