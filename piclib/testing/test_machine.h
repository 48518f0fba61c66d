// The test machine: everything virtual and inspectable, programs run in process.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "piclib/machine.h"

namespace pc::testing {

struct Tone {
    std::uint16_t toneHz;
    std::uint64_t startMs;
    std::uint64_t durationMs;
};

// One byte of typed input with the moment it arrives.
struct ScriptedKey {
    std::uint8_t byte;
    std::uint64_t dueUs;     // arrives at this virtual time
    std::uint64_t duePolls;  // or once keyWaiting has been asked this many times in all
};

class TestMachine {
public:
    // A fresh directory tree: <root>/work is the current directory, <root>/bilder the pictures.
    explicit TestMachine(bool withPictureDirectory = true);
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    // Input, given in UTF-8 and typed in code page 437. Lines get their Enter key.
    void typeLine(std::string_view line);
    void typeKeys(std::string_view keys);
    // Raw key bytes; an extended key needs a literal with its length: "\0H"sv.
    void typeBytes(std::string_view cp437Bytes);
    void typeKeysAtMs(std::uint64_t atMs, std::string_view keys);
    void typeKeysAfterPolls(std::uint64_t polls, std::string_view keys);  // counted from now

    void attach(ParallelDevice& device);  // the port device; nothing is connected by default
    void noUsableAdapter();
    // Called with the planes every time the window is handed a picture.
    void lookAtShows(std::function<void(const VgaScreen&)> look);

    // Runs a program's work function, or any piece of a program, on a PC started afresh, and
    // returns its exit status.
    int run(const std::function<int()>& program);

    std::string transcript() const;  // console output so far, UTF-8, typed lines echoed
    // What the file layer told beside the stores, line by line, as the host says it on
    // standard error (without the program's name in front).
    std::string standardError() const;
    void clearTranscript();
    const std::vector<Tone>& tones() const;
    std::uint64_t nowMs() const;
    std::uint64_t nowUs() const;
    std::uint64_t polls() const;
    VgaScreen& vga();  // this machine's screen, as its last run left it
    Clock& clock();    // the virtual clock, e.g. for a simulated camera
    FileSystem& files();
    std::string rootDir() const;
    std::string pictureDir() const;  // host path of "..\bilder\"
    bool inputLeft() const;          // typed input not yet read

    struct Devices;

private:
    std::unique_ptr<Devices> devices_;
};

// The screen as a PNG for a person to look at.
bool writeScreenPng(const VgaScreen& screen, const std::string& path);

}  // namespace pc::testing
