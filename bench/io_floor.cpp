// The least a converter or the player must ask of the file system, as plain system calls: each
// numbered input opened for reading and writing (as the programs open every existing file), read
// with one call and closed; for a converter each output created, written with one call and
// closed. The speed report runs it as a process of its own beside the programs.
//
//   io_floor series DIR NAME OUTPUT OUTPUT_EXTENSION COUNT INPUT_BYTES OUTPUT_BYTES
//   io_floor overwrite DIR NAME OUTPUT OUTPUT_EXTENSION COUNT INPUT_BYTES OUTPUT_BYTES
//   io_floor frames DIR NAME EXTENSION COUNT BYTES
//   io_floor pass DIR
//
// series creates each output emptied at its open, the fewest calls that replace a file of
// unknown size; overwrite writes over the earlier bytes and cuts what lies beyond them, the
// least work that replaces a file whatever its earlier size, as no page is freed and filled
// again. pass only reads the names of a folder to the end, as a name looked for in every letter
// case must.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "piclib/picture_kinds.h"

namespace {

constexpr std::string_view seriesExtension = extensionOf(PictureKind::greySeries);

enum class Replace { emptiedAtOpen, cutAtEnd };

std::string numbered(const char* dir, const char* name, long number, std::string_view extension) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%02ld", number);
    return (std::string(dir) + '/' + name + digits).append(extension);
}

bool readWhole(const std::string& path, std::vector<char>& buffer) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool whole =
        ::read(fd, buffer.data(), buffer.size()) == static_cast<ssize_t>(buffer.size());
    ::close(fd);
    return whole;
}

bool writeWhole(const std::string& path, const std::vector<char>& buffer, Replace replace) {
    const int emptied = replace == Replace::emptiedAtOpen ? O_TRUNC : 0;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | emptied | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool whole = ::write(fd, buffer.data(), buffer.size()) == static_cast<ssize_t>(buffer.size());
    if (replace == Replace::cutAtEnd) {
        whole = ::ftruncate(fd, static_cast<off_t>(buffer.size())) == 0 && whole;
    }
    return ::close(fd) == 0 && whole;
}

bool readFolder(const char* dir) {
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(dir), ::closedir);
    if (!folder) return false;
    errno = 0;
    while (::readdir(folder.get()) != nullptr) {
    }
    return errno == 0;
}

int series(char** argv, Replace replace) {
    const long count = std::atol(argv[6]);
    std::vector<char> input(std::strtoul(argv[7], nullptr, 10));
    const std::vector<char> output(std::strtoul(argv[8], nullptr, 10), 1);
    for (long n = 0; n < count; ++n) {
        if (!readWhole(numbered(argv[2], argv[3], n, seriesExtension), input)) return 1;
        if (!writeWhole(numbered(argv[2], argv[4], n, argv[5]), output, replace)) return 1;
    }
    return readWhole(numbered(argv[2], argv[3], count, seriesExtension), input) ? 1 : 0;
}

int frames(char** argv) {
    const long count = std::atol(argv[5]);
    std::vector<char> frame(std::strtoul(argv[6], nullptr, 10));
    for (long n = 0; n < count; ++n) {
        if (!readWhole(numbered(argv[2], argv[3], n, argv[4]), frame)) return 1;
    }
    return readWhole(numbered(argv[2], argv[3], count, argv[4]), frame) ? 1 : 0;
}

int usage() {
    std::fputs(
        "usage: io_floor series DIR NAME OUTPUT EXTENSION COUNT INPUT_BYTES OUTPUT_BYTES\n"
        "       io_floor overwrite DIR NAME OUTPUT EXTENSION COUNT INPUT_BYTES OUTPUT_BYTES\n"
        "       io_floor frames DIR NAME EXTENSION COUNT BYTES\n"
        "       io_floor pass DIR\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "series" && argc == 9) return series(argv, Replace::emptiedAtOpen);
    if (mode == "overwrite" && argc == 9) return series(argv, Replace::cutAtEnd);
    if (mode == "frames" && argc == 7) return frames(argv);
    if (mode == "pass" && argc == 3) return readFolder(argv[2]) ? 0 : 1;
    return usage();
}
