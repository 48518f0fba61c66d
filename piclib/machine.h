// The devices behind the PC services, and the machine that holds them while a program runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "piclib/dos_files.h"
#include "piclib/vga.h"

namespace pc {

// Where the planar screen becomes visible. show() is called at most about 60 times a second.
class Display {
public:
    virtual ~Display() = default;
    virtual bool open() = 0;  // false: no usable adapter
    virtual void show(const VgaScreen& screen) = 0;
    virtual void close() = 0;
    // Called between the program's steps: a break asked in the window (closing it) ends the
    // program here, on the program's own thread. The window's keys go to the keyboard by
    // themselves.
    virtual void pollBreak() {}
};

// The text console, code page 437 inside.
class Console {
public:
    virtual ~Console() = default;
    virtual void write(std::string_view text) = 0;
    // Text the user typed: every byte as the glyph the screen has for it, so that a control
    // byte or an escape sequence is seen, never obeyed by a terminal.
    virtual void writeGlyphs(std::string_view text) { write(text); }
    virtual void clear() = 0;
};

// Keys and console lines share one input, as on the PC. std::nullopt means the input has ended,
// or that the user broke it off in the window.
class Keyboard {
public:
    virtual ~Keyboard() = default;
    virtual std::optional<bool> keyWaiting() = 0;  // never takes a key away
    virtual std::optional<std::uint8_t> waitKey() = 0;
    virtual std::optional<std::string> readLine() = 0;  // without the line end
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t nowUs() = 0;
    virtual void sleepUntilUs(std::uint64_t deadlineUs) = 0;  // returns at once once it has passed
    void waitMs(std::uint16_t ms) { sleepUntilUs(nowUs() + std::uint64_t{ms} * 1000u); }
};

class Speaker {
public:
    virtual ~Speaker() = default;
    virtual void on(std::uint16_t toneHz) = 0;
    virtual void off() = 0;
};

// What hangs on the parallel port: registers as raw values, as in the PC's port layout.
class ParallelDevice {
public:
    virtual ~ParallelDevice() = default;
    virtual void writeData(std::uint8_t value) = 0;
    virtual void writeControl(std::uint8_t value) = 0;
    virtual std::uint8_t readStatus() = 0;
};

// An open port with nothing on it: writes vanish, the status lines float high.
class NothingConnected final : public ParallelDevice {
public:
    void writeData(std::uint8_t) override {}
    void writeControl(std::uint8_t) override {}
    std::uint8_t readStatus() override { return 0xFF; }
};

// How a program's end leaves the machine: the host exits the process, the test machine unwinds.
class Stopper {
public:
    virtual ~Stopper() = default;
    [[noreturn]] virtual void stop(int status) = 0;
};

// What the PC itself holds while a program runs: the planes with the sequencer and the drawing
// state, chance, the show timing, and what the file layer remembers of the folders.
struct PcState {
    VgaScreen screen;
    std::uint32_t randomSeed = 0;
    std::uint64_t lastShowUs = 0;
    unsigned videoWritesSinceBreakLook = 0;
    NameCache names;
};

// The devices a program runs on, and the PC's own state on top of them.
struct Machine {
    Display* display = nullptr;
    Console* console = nullptr;
    Keyboard* keyboard = nullptr;
    Clock* clock = nullptr;
    Speaker* speaker = nullptr;
    ParallelDevice* parallel = nullptr;
    FileSystem* files = nullptr;
    Stopper* stopper = nullptr;
    PcState state;
};

// Installs the machine and starts its PC afresh: text mode, map mask 15, random seed 0, nothing
// remembered of the folders.
void installMachine(Machine& machine);
Machine& machine();
VgaScreen& screen();  // the installed machine's

// Input has ended: the program ends as on a break.
inline constexpr int breakStatus = 255;
// A drawing call found the graphics not started: "BGI Error: Graphics not initialized".
inline constexpr int graphicsNotInitializedStatus = 1;
[[noreturn]] void endOfInput();

}  // namespace pc
