// What many tests share: byte strings and the file kinds made of them, host files read and
// written whole, frame pixels, screen areas, the descriptors the process has open, and a full
// disk.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "piclib/formats.h"
#include "piclib/frames.h"
#include "piclib/vga.h"

namespace support {

using Bytes = std::vector<std::uint8_t>;

// Bytes from a small linear congruence: every seed gives another, irregular picture, so a
// swapped frame, a flipped row or a shifted byte shows.
inline Bytes noise(std::size_t count, std::uint32_t seed) {
    Bytes bytes(count);
    for (auto& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    return bytes;
}

inline Bytes joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

inline Bytes firstBytes(Bytes bytes, std::size_t count) {
    bytes.resize(count);
    return bytes;
}

// A picture file: the header the programs write, then the given pixels.
template <std::size_t headerSize>
inline Bytes withHeader(const std::array<std::uint8_t, headerSize>& header, const Bytes& pixels) {
    return joined(Bytes(header.begin(), header.end()), pixels);
}

// The picture files as the programs write them, with content of their own.
inline Bytes singlePicture(bool halfFrame, std::uint32_t seed) {
    return withHeader(monoBmpHeader(halfFrame), noise(frameSize(halfFrame), seed));
}
inline Bytes colourPicture(bool halfFrame, std::uint32_t seed) {
    return withHeader(colourBmpHeader(halfFrame), noise(colourPictureSize(halfFrame), seed));
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline int rowsOf(bool halfFrame) {
    return halfFrame ? halfFrameRows : fullFrameRows;
}

// Pixel p of a frame row, the most significant bit of a byte first.
inline bool pixelBit(const std::uint8_t* frame, int row, int p) {
    return (frame[row * frameRowBytes + p / 8] >> (7 - p % 8)) & 1;
}

// Colour indices of a screen rectangle, row by row.
inline std::vector<int> screenArea(const pc::VgaScreen& screen, int x, int y, int widthPx,
                                   int heightPx) {
    std::vector<int> colours;
    for (int row = y; row < y + heightPx; ++row) {
        for (int column = x; column < x + widthPx; ++column) {
            colours.push_back(pc::colourAt(screen, column, row));
        }
    }
    return colours;
}

// The descriptors this process has open, by number.
inline std::set<int> openDescriptors() {
    std::set<int> open;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        open.insert(std::stoi(entry.path().filename().string()));
    }
    return open;
}

// What work gave back when run by a user for whom permissions hold: its status and its text.
struct UnprivilegedRun {
    int status = -1;
    std::string text;
};

// For tests run as root, who may write any file: runs work in a child process that moves into
// folder and then becomes the user nobody. It never goes back, as the test's own current folder
// may be one that only root may enter (a clone in root's home folder). A child that cannot
// become nobody ends with status 99.
inline UnprivilegedRun asNobody(const std::string& folder,
                                const std::function<int(std::string& text)>& work) {
    UnprivilegedRun result;
    int channel[2];
    if (::pipe(channel) != 0) return result;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        constexpr uid_t nobody = 65534;
        if (::chdir(folder.c_str()) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
            ::_exit(99);
        }
        std::string text;
        const int status = work(text);
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t put = ::write(channel[1], text.data() + done, text.size() - done);
            if (put <= 0) break;
            done += static_cast<std::size_t>(put);
        }
        ::_exit(status);
    }
    ::close(channel[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        result.text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace support
