// The host machine: a Linux desktop with an SDL window, the terminal, SDL audio and the port.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "piclib/host/screen_choice.h"
#include "piclib/machine.h"

namespace pc {

// The host's devices, built once and installed afresh for each run; the screen shows where
// screen says. A program's end from inside it (a run-time error, a break, the end of input) ends
// the process.
class HostMachine {
public:
    HostMachine(std::string_view programName, std::string windowTitle, ScreenChoice screen);
    ~HostMachine();  // the window and the sound closed
    HostMachine(const HostMachine&) = delete;
    HostMachine& operator=(const HostMachine&) = delete;

    Clock& clock();
    void attach(ParallelDevice& device);  // nothing is connected by default

    // Runs a program's work function, or any piece of a program, and returns its exit status;
    // the window is closed after it however it ends.
    int run(const std::function<int()>& program);

    struct Devices;

private:
    std::unique_ptr<Devices> devices_;
};

}  // namespace pc

// What the host needs to know of a program.
struct HostProgram {
    int (*work)();
    std::string_view name;
    bool usesCameraPort;
    std::string_view help;  // what --help says of the program: German, in UTF-8
};

// Runs a program's work function on the host and returns its exit status, leaving the terminal,
// the window and the sound as they were on every way out. Only a program that uses the camera
// port opens it: the real port at the built-in base, else the simulated camera. The arguments
// (--help, --version, anything else refused) are answered before anything starts; --screen
// says where the screen is shown.
int runOnHost(const HostProgram& program, std::span<const char* const> arguments = {});
