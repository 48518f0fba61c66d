// Faults and bad input for the four programs on the test machine: files, typed input, what stays.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "capture/capture.h"
#include "grey2bmp/grey2bmp.h"
#include "grey2film/grey2film.h"
#include "grey_series_fixture.h"
#include "piclib/formats.h"
#include "piclib/frames.h"
#include "piclib/testing/test_machine.h"
#include "player/player.h"
#include "tests/limits.h"
#include "tests/support.h"

namespace reliability {

using pc::testing::TestMachine;
using support::Bytes;
using support::colourPicture;
using support::FileSizeLimit;
using support::firstBytes;
using support::joined;
using support::noise;
using support::OpenFileLimit;
using support::readFile;
using support::singlePicture;
using support::writeFile;

struct Program {
    const char* name;
    int (*run)();
};
inline const Program capture{"capture", runCapture};
inline const Program grey2bmp{"grey2bmp", runGrey2bmp};
inline const Program grey2film{"grey2film", runGrey2film};
inline const Program player{"player", runPlayer};

// The series and film files as the programs write them, with content of their own.
inline Bytes greySeries(bool halfFrame, std::uint32_t seed) {
    return noise(3u * frameSize(halfFrame), seed);
}
inline Bytes filmFrame(bool halfFrame, std::uint32_t seed) {
    return noise(4u * frameSize(halfFrame), seed);
}
inline Bytes ditherSeries(bool halfFrame, std::uint32_t seed) {
    return noise(9u * frameSize(halfFrame), seed);
}

// Equal bytes, or where the first difference lies, instead of printing whole files.
inline ::testing::AssertionResult sameBytes(const Bytes& actual, const Bytes& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    const auto firstDifference =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    return ::testing::AssertionFailure()
           << actual.size() << " bytes, expected " << expected.size() << "; first difference at "
           << (firstDifference.first - actual.begin());
}

// A file in the picture directory, named in UTF-8 as it lies on the host.
struct File {
    std::string name;
    Bytes bytes;
};

inline void put(const TestMachine& m, const std::vector<File>& files) {
    for (const File& f : files) writeFile(m.pictureDir() + "/" + f.name, f.bytes);
}

// Every file below the machine's root with its bytes, by its path from the root; a link is
// listed with its target instead.
using Tree = std::map<std::string, Bytes>;
inline Tree treeOf(const TestMachine& m) {
    namespace fs = std::filesystem;
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(m.rootDir())) {
        const std::string path = entry.path().lexically_relative(m.rootDir()).string();
        if (entry.is_symlink()) {
            const std::string target = fs::read_symlink(entry.path()).string();
            tree[path] = Bytes(target.begin(), target.end());
        } else if (entry.is_regular_file()) {
            tree[path] = readFile(entry.path().string());
        } else {
            tree[path + "/"] = {};
        }
    }
    return tree;
}

inline std::string names(const Tree& tree) {
    std::string text;
    for (const auto& [path, bytes] : tree)
        text += path + " (" + std::to_string(bytes.size()) + ") ";
    return text;
}

// Console lines and keys as a user types them, "\n" for the Enter key.
inline void type(TestMachine& m, std::string_view typed) {
    std::string keys(typed);
    for (char& c : keys) {
        if (c == '\n') c = '\r';
    }
    m.typeKeys(keys);
}

// The console's last line is the run-time error report: the code, the operation, then a place
// that ends in the file's name.
inline void expectReport(const std::string& transcript, int code, std::string_view operation,
                         std::string_view file) {
    char number[4];
    std::snprintf(number, sizeof number, "%03d", code);
    const std::string start =
        std::string("Runtime error ") + number + " at " + std::string(operation) + " ";
    const std::string end = std::string(file) + ".\n";
    const auto lineStart = transcript.rfind('\n', transcript.size() - 2);
    const std::string last = transcript.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
    EXPECT_TRUE(last.starts_with(start) && last.ends_with(end))
        << "last line " << last << "expected " << start << "..." << end;
}

}  // namespace reliability
