// The suite's message catalogue through the C library's gettext.
#include "piclib/host/messages.h"

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <system_error>

namespace pc {
namespace {

constexpr const char* domain = "bitcam";

// The catalogues lie in share/locale under the prefix: two folders up from the programs'
// lib/bitcam, one up from a program in its folder of the build tree.
std::string catalogueFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    for (const char* up : {"../../share/locale", "../share/locale"}) {
        const std::filesystem::path folder = (program.parent_path() / up).lexically_normal();
        if (std::filesystem::is_directory(folder / "de/LC_MESSAGES", error)) return folder;
    }
    return {};
}

}  // namespace

void startMessages() {
    std::setlocale(LC_MESSAGES, "");
    const std::string folder = catalogueFolder();
    if (!folder.empty()) ::bindtextdomain(domain, folder.c_str());
    // The texts go out through the terminal's character set like every other text, from UTF-8.
    ::bind_textdomain_codeset(domain, "UTF-8");
}

const char* tr(const char* english) {
    return ::dgettext(domain, english);
}

}  // namespace pc
