// bitcam list's command line and its output in the terminal's character set.
#include "lister/list_command.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "lister/list_text.h"
#include "lister/previews.h"
#include "piclib/host/formatted.h"
#include "piclib/host/messages.h"
#include "piclib/host/picture_home.h"
#include "piclib/host/sixel_picture.h"
#include "piclib/host/terminal.h"
#include "piclib/host/terminal_abilities.h"
#include "piclib/host/terminal_charset.h"

namespace lister {
namespace {

// Runs bitcam list from its arguments to its exit status. runList reads the arguments, has
// readPictureFolder collect the files, and writes the block list, the long list or, for --show,
// the blocks with small pictures. Before pictures are drawn the terminal itself is asked whether
// it takes sixel images; without a yes the plain list comes instead. Text goes through one
// TerminalCharset object, while image data goes to the stream directly.
constexpr const char* usage = pc::trLater(
    "Usage: bitcam list [--long | --show] [FOLDER]\n"
    "Lists the pictures in FOLDER, else in ~/bitcam/bilder: for each name the kinds there are,\n"
    "their numbers (gaps show as separate ranges), half or full frames, the dates of the\n"
    "oldest and newest file, and the programs that take each kind.\n"
    "\n"
    "  --long     one line for each file: name, kind, mode, size and date\n"
    "  --show     a small picture of each name, where the terminal draws sixel images\n"
    "  -h, --help this help\n"
    "  --version  name and version\n");

struct Choices {
    bool longList = false;
    bool show = false;
    std::string folder;
};

constexpr int answerTimeoutMs = 500;

// Whether the terminal on standard input and output draws sixel images, as it answers itself.
bool terminalDrawsSixel(pc::TerminalCharset& charset) {
    // The question goes out on standard output and the answer comes back on standard input, so
    // with either one redirected nothing is asked and the result is no.
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return false;
    pc::Terminal terminal(charset);
    // The answer comes in like typed keys and without a line end, so a terminal in line mode would
    // hold it back. lineMode below has to follow once the answer is in.
    terminal.keyMode();
    pc::TypedBytes typed;
    const pc::TerminalAbilities abilities =
        pc::askTerminal(STDIN_FILENO, STDOUT_FILENO, answerTimeoutMs, typed);
    terminal.lineMode();
    return abilities.protocol == pc::PictureProtocol::sixel;
}

// Each name's block with the preview of its first picture under it.
void showGroups(const PictureFolder& folder, const std::string& path,
                pc::TerminalCharset& charset) {
    pc::SixelEncoder encoder;
    bool first = true;
    for (const auto& [base, group] : folder.names) {
        std::string block(first ? "" : "\n");
        block += groupText(base, group);
        charset.write(stdout, block);
        first = false;
        // A file that gives no preview leaves its name with the text block alone, and the loop
        // goes on to the next name.
        if (auto preview = previewOf(path, firstPictureOf(group))) {
            std::fputs("  ", stdout);
            // Only indices is moved from, so width and height are still valid in whatever order
            // the arguments are evaluated.
            const std::string image =
                encoder.encode(std::move(preview->indices), preview->width, preview->height);
            std::fwrite(image.data(), 1, image.size(), stdout);
            std::fputs("\n", stdout);
        }
    }
    std::fflush(stdout);
}

}  // namespace

int runList(std::span<const char* const> arguments) {
    pc::TerminalCharset charset(pc::localeCharset());
    Choices choices;
    for (const std::string_view argument : arguments) {
        // Arguments are taken from left to right, and the first one that ends the run decides:
        // "--long --help" prints the help, but a wrong argument before --help gives status 2.
        if (argument == "--help" || argument == "-h") {
            charset.write(stdout, pc::tr(usage));
            return 0;
        }
        if (argument == "--version") {
            charset.write(stdout, std::string("bitcam list ") + BITCAM_VERSION + "\n");
            return 0;
        }
        if (argument == "--long") {
            choices.longList = true;
        } else if (argument == "--show") {
            choices.show = true;
        } else if (argument.starts_with('-') || !choices.folder.empty()) {
            // A second folder lands here too, because choices.folder is no longer empty by then.
            charset.write(stderr,
                          pc::formatted(pc::tr("bitcam list: unknown argument \"%s\" (see bitcam "
                                               "list --help)\n"),
                                        std::string(argument).c_str()));
            return 2;
        } else {
            choices.folder = argument;
        }
    }
    // The bitcam command's own folder is made by its first program: before that, it is empty.
    const bool ownFolder = choices.folder.empty();
    if (ownFolder) choices.folder = pc::pictureFolder();
    const PictureFolder folder = readPictureFolder(choices.folder);
    // readPictureFolder leaves names empty when it reports a problem. A missing own folder
    // therefore goes on to the message below and status 0, while a missing folder named by the
    // user ends here with 1.
    if (!folder.problem.empty() && !(ownFolder && !std::filesystem::exists(choices.folder))) {
        charset.write(stderr, pc::formatted(pc::tr("bitcam list: %s: %s\n"), choices.folder.c_str(),
                                            folder.problem.c_str()));
        return 1;
    }
    if (folder.names.empty()) {
        charset.write(stdout,
                      pc::formatted(pc::tr("No pictures in %s.\n"), choices.folder.c_str()));
        return 0;
    }
    // With both options --long wins, and the terminal is not asked at all.
    if (choices.show && !choices.longList) {
        if (terminalDrawsSixel(charset)) {
            showGroups(folder, choices.folder, charset);
            return 0;
        }
        // After this note the run goes on to the plain list and still ends with 0.
        charset.write(stderr, pc::tr("bitcam list: this terminal draws no sixel images; the "
                                     "list comes without pictures\n"));
    }
    charset.write(stdout, choices.longList ? longText(folder) : groupedText(folder));
    return 0;
}

}  // namespace lister
