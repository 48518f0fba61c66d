// The host machine: builds the devices of a Linux desktop, runs a program on them, and leaves the
// terminal, the window and the sound as they were on every way out.
#include "piclib/host/host_machine.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "piclib/dos_files.h"
#include "piclib/host/host_clock.h"
#include "piclib/host/host_keyboard.h"
#include "piclib/host/ppdev_port.h"
#include "piclib/host/sdl_session.h"
#include "piclib/host/sdl_speaker.h"
#include "piclib/host/sdl_window.h"
#include "piclib/host/terminal.h"
#include "piclib/machine.h"
#include "piclib/simulated_camera.h"

namespace {

void leaveHost() {
    pc::quitSdl();
    pc::restoreTerminal();
    std::fflush(stdout);
    std::fflush(stderr);
}

// A program's end from inside it (a run-time error, a break, the end of input) ends the process.
// The window's thread ends first, as SDL may only shut down once nothing else uses it.
class HostStopper final : public pc::Stopper {
public:
    [[noreturn]] void stop(int status) override {
        if (window) window->close();
        leaveHost();
        std::exit(status);
    }

    pc::SdlWindow* window = nullptr;
};

}  // namespace

int runOnHost(int (*program)(), std::string_view programName, bool usesCameraPort) {
    pc::Terminal terminal;
    pc::CameraPort camera;
    if (usesCameraPort) {
        camera = pc::openCameraPort(pc::PortSystem{});
        if (!camera.problem.empty()) {
            std::fprintf(stderr, "%.*s: %s", static_cast<int>(programName.size()),
                         programName.data(), camera.problem.c_str());
            return 1;
        }
    }
    const bool simulated = usesCameraPort && !camera.port;
    std::string title(programName);
    if (simulated) title += " — simulated camera";

    pc::prepareSdl(programName);
    HostStopper stopper;
    pc::KeyQueue keys;
    pc::SdlWindow window(title, keys, stopper);
    stopper.window = &window;
    pc::HostClock clock;
    pc::SdlSpeaker speaker;
    pc::TerminalConsole console;
    pc::HostKeyboard keyboard(terminal, keys, console);
    pc::FileSystem files;
    pc::NothingConnected nothing;
    std::optional<pc::SimulatedCamera> simulatedCamera;
    pc::ParallelDevice* parallel = &nothing;
    if (camera.port) parallel = camera.port.get();
    if (simulated) parallel = &simulatedCamera.emplace(clock);

    pc::Machine machine;
    machine.display = &window;
    machine.console = &console;
    machine.keyboard = &keyboard;
    machine.clock = &clock;
    machine.speaker = &speaker;
    machine.parallel = parallel;
    machine.files = &files;
    machine.stopper = &stopper;
    pc::installMachine(machine);

    const int status = program();
    window.close();
    speaker.close();
    leaveHost();
    return status;
}
