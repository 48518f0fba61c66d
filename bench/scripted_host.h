// The host machine as the benchmarks drive it: scripted keys, and a log of what it did.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "piclib/dos_files.h"

namespace bench {

// One file operation as the program started it, with the host clock's time. The programs use
// one file at a time: the reads, writes and close after an open are on the file it opened.
struct FileEvent {
    pc::FileOp op;
    std::string hostPath;  // only where a file is opened or created
    std::uint64_t atUs;
};

// The programs run in process on the host machine: its SDL window, monotonic clock and sleeps,
// SDL speaker and the real files of a fresh directory tree. In place of the host's own devices
// stand a scripted keyboard (keys come after a number of polls, as on the test machine, and no
// terminal is involved), a display in front of the window that notes every picture (with
// windowShown false it takes them and shows nothing), a quiet console, and a stopper that ends
// the run instead of the process.
class ScriptedHost {
public:
    static constexpr const char* windowTitle = "benchmark";

    explicit ScriptedHost(bool windowShown);
    ~ScriptedHost();
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    // Input in UTF-8, typed in code page 437; lines get their Enter key.
    void typeLine(std::string_view line);
    void typeKeys(std::string_view keys);
    void typeKeysAfterPolls(std::uint64_t polls, std::string_view keys);  // counted from now
    void dropUnreadKeys();
    void attachSimulatedCamera();

    // Runs a program's work function and returns its exit status; the logs start afresh.
    int run(int (*program)());

    bool windowOpened() const;  // whether the last run's InitGraph found a display
    const std::vector<FileEvent>& fileEvents() const;
    const std::vector<std::uint64_t>& pollTimesUs() const;  // one entry per keyWaiting
    const std::vector<std::uint64_t>& showTimesUs() const;  // one entry per picture shown
    const std::vector<std::uint64_t>& showDoneUs() const;   // when the window had shown it
    // The time the window took in the last run to be looked after for a break.
    std::uint64_t pumpUs() const;
    std::string pictureDir() const;  // host path of "..\bilder\"

    struct Devices;

private:
    std::unique_ptr<Devices> devices_;
};

}  // namespace bench
