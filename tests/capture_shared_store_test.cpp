// Captures that share one picture directory: each picture lands in exactly one file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "piclib/picture_store.h"
#include "reliability_fixture.h"

using namespace reliability;

namespace {

constexpr int captures = 4;
constexpr int singlePictureBytes = 4158;

struct Child {
    pid_t pid = -1;
    int report = -1;  // the pipe its count of stores comes through
};

// A capture in the automatic mode, in a process of its own, storing into the shared tree; it
// starts when the start pipe closes, so that all of them store at once.
Child startCapture(const std::string& sharedWork, const int (&start)[2]) {
    int report[2];
    if (::pipe(report) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        ::close(start[1]);
        TestMachine m;
        m.files().workDir = sharedWork;
        type(m, "\nV\nÄ");
        m.typeKeysAfterPolls(300, "E\r");
        char go = 0;
        while (::read(start[0], &go, 1) > 0) {
        }
        const int status = m.run(runCapture);
        std::size_t stores = 0;
        for (const auto& tone : m.tones()) stores += tone.toneHz == 50 ? 1 : 0;
        const std::string text = std::to_string(stores) + '\n' + m.standardError();
        const ssize_t ignored = ::write(report[1], text.data(), text.size());
        (void)ignored;
        ::_exit(status);
    }
    ::close(report[1]);
    return {pid, report[0]};
}

// Four captures at once under one base name: every picture each of them stored lies in its own
// name or in one backup, whole, and none of them stops or fails to keep a picture.
TEST(SharedStore, CapturesAtOnceLoseNoPictureAndWriteNoneOverAnother) {
    TestMachine shared;
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<Child> children;
    for (int i = 0; i < captures; ++i)
        children.push_back(startCapture(shared.rootDir() + "/work", start));
    ::close(start[0]);
    ::close(start[1]);  // go

    std::vector<long> stores;
    for (const Child& child : children) {
        ASSERT_GT(child.pid, 0);
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(child.report, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        ::close(child.report);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        const auto lineEnd = text.find('\n');
        ASSERT_NE(lineEnd, std::string::npos) << text;
        stores.push_back(std::stol(text.substr(0, lineEnd)));
        EXPECT_EQ(text.find("could not be kept"), std::string::npos) << text;
        EXPECT_GT(stores.back(), 0);
    }

    // bildNN.BMP and its backups hold one picture for each capture that stored number NN.
    std::map<long, int> filesOfNumber;
    for (const auto& entry : std::filesystem::directory_iterator(shared.pictureDir())) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ASSERT_TRUE(name.starts_with("bild") && name.find(".BMP") != std::string::npos);
        EXPECT_EQ(entry.file_size(), static_cast<std::uintmax_t>(singlePictureBytes));
        ++filesOfNumber[std::stol(name.substr(4, name.find(".BMP") - 4))];
    }
    for (long number = 0; !filesOfNumber.empty() && number <= filesOfNumber.rbegin()->first;
         ++number) {
        int storedThere = 0;
        for (const long count : stores) storedThere += number < count ? 1 : 0;
        EXPECT_EQ(filesOfNumber[number], storedThere) << "bild" << sequenceText(number) << ".BMP";
    }
    long all = 0;
    for (const long count : stores) all += count;
    std::size_t files = 0;
    for (const auto& [number, count] : filesOfNumber) files += static_cast<std::size_t>(count);
    EXPECT_EQ(files, static_cast<std::size_t>(all));
}

}  // namespace
