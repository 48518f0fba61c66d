// The host machine: builds the devices of a Linux desktop, runs a program on them, and leaves the
// terminal, the window and the sound as they were on every way out.
#include "piclib/host/host_machine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "piclib/codepage.h"
#include "piclib/dos_files.h"
#include "piclib/host/answer_watch.h"
#include "piclib/host/camera_choice.h"
#include "piclib/host/command_line.h"
#include "piclib/host/formatted.h"
#include "piclib/host/host_clock.h"
#include "piclib/host/host_keyboard.h"
#include "piclib/host/key_queue.h"
#include "piclib/host/messages.h"
#include "piclib/host/ppdev_port.h"
#include "piclib/host/process_start.h"
#include "piclib/host/sdl_session.h"
#include "piclib/host/sdl_speaker.h"
#include "piclib/host/sdl_window.h"
#include "piclib/host/simulated_camera.h"
#include "piclib/host/terminal.h"
#include "piclib/host/terminal_charset.h"
#include "piclib/host/terminal_screen.h"

namespace pc {
namespace {

void leaveHost() {
    quitSdl();
    restoreTerminal();
    std::fflush(stdout);
    std::fflush(stderr);
}

// After a run-time error report, the host's view of the file operation that failed: the
// absolute path and what the system said, on standard error.
void explainFailure(const HostFailure& failure, int status, TerminalCharset& charset) {
    if (failure.code != status || failure.hostPath.empty()) return;
    const auto path = std::filesystem::absolute(failure.hostPath).lexically_normal();
    charset.write(stderr, withControlGlyphs(path.string()) + ": " +
                              inWords(tr(failure.reason.c_str()), failure.reasonParts) + "\n");
}

// After "BGI Error: Graphics not initialized", why the window did not open, or why the terminal
// could not take the screen, on standard error.
void explainNoScreen(const SdlWindow& window, const TerminalScreen& terminal, int status,
                     std::string_view programName, TerminalCharset& charset) {
    if (status != graphicsNotInitializedStatus) return;
    const bool inTerminal = !terminal.whyNotOpened().empty();
    const std::string& why = inTerminal ? terminal.whyNotOpened() : window.whyNotOpened();
    if (why.empty()) return;
    const char* what = inTerminal ? tr("%s: the terminal cannot show the screen: %s\n")
                                  : tr("%s: the window did not open: %s\n");
    charset.write(
        stderr, formatted(what, std::string(programName).c_str(), withControlGlyphs(why).c_str()));
}

// A program's end from inside it ends the process. The window's thread ends first, as SDL may
// only shut down once nothing else uses it.
class HostStopper final : public Stopper {
public:
    [[noreturn]] void stop(int status) override {
        if (screen) screen->close();
        if (window) window->close();
        if (status == breakStatus) endOnFreshLine();
        explainFailure(files->lastFailure, status, *charset);
        explainNoScreen(*window, *terminal, status, programName, *charset);
        leaveHost();
        std::exit(status);
    }

    Display* screen = nullptr;
    SdlWindow* window = nullptr;
    const TerminalScreen* terminal = nullptr;
    std::string programName;
    const FileSystem* files = nullptr;
    TerminalCharset* charset = nullptr;
};

// SDL is prepared before any device touches it.
std::string preparedFor(std::string_view programName, std::string title) {
    prepareSdl(programName);
    return title;
}

}  // namespace

struct HostMachine::Devices {
    Devices(std::string_view programName, std::string title, ScreenChoice screen)
        : window(preparedFor(programName, std::move(title)), keys, hostStopper),
          console(charset),
          consoleBehindScreen(console),
          terminal(charset),
          // A line's echo of keys typed ahead waits behind a picture in the terminal, too.
          hostKeyboard(terminal, keys, consoleBehindScreen),
          terminalScreen(terminal, keys, consoleBehindScreen),
          chosenDisplay(screen, window, terminalScreen) {
        hostStopper.window = &window;
        hostStopper.programName = programName;
        hostStopper.files = &files;
        hostStopper.charset = &charset;
        files.tell = [this](const ToldLine& line) {
            std::vector<std::string> parts;
            for (const std::string& part : line.parts) parts.push_back(withControlGlyphs(part));
            charset.write(stderr,
                          hostStopper.programName + ": " + inWords(tr(line.message), parts) + "\n");
        };
        hostStopper.screen = &chosenDisplay;
        hostStopper.terminal = &terminalScreen;
        machine.display = &chosenDisplay;
        machine.console = &consoleBehindScreen;
        machine.keyboard = &hostKeyboard;
        machine.clock = &clock;
        machine.speaker = &speaker;
        machine.parallel = &nothing;
        machine.files = &files;
        machine.stopper = &hostStopper;
    }

    TerminalCharset charset{localeCharset()};
    HostStopper hostStopper;
    KeyQueue keys;
    SdlWindow window;
    HostClock clock;
    SdlSpeaker speaker;
    TerminalConsole console;
    ConsoleBehindScreen consoleBehindScreen;
    Terminal terminal;
    HostKeyboard hostKeyboard;
    TerminalScreen terminalScreen;
    ChosenDisplay chosenDisplay;
    FileSystem files;
    NothingConnected nothing;
    Machine machine;
};

HostMachine::HostMachine(std::string_view programName, std::string windowTitle, ScreenChoice screen)
    : devices_(std::make_unique<Devices>(programName, std::move(windowTitle), screen)) {}

HostMachine::~HostMachine() {
    devices_->chosenDisplay.close();
    devices_->window.close();
}

Clock& HostMachine::clock() {
    return devices_->clock;
}
void HostMachine::attach(ParallelDevice& device) {
    devices_->machine.parallel = &device;
}

int HostMachine::run(const std::function<int()>& program) {
    struct ClosesWindow {
        Devices& devices;
        ~ClosesWindow() {
            devices.chosenDisplay.close();
            devices.window.close();
        }
    } closesWindow{*devices_};
    installMachine(devices_->machine);
    return program();
}

}  // namespace pc

namespace {

// The help with the port in force where it says {port} and the built-in base where it says
// {base}.
std::string withPortInForce(std::string_view help, const std::string& port) {
    const std::pair<std::string_view, std::string> markers[] = {
        {"{port}", port}, {"{base}", pc::hexAddress(pc::parallelPort::base)}};
    std::string text(help);
    for (const auto& [marker, value] : markers) {
        for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
            text.replace(at, marker.size(), value);
            at += value.size();
        }
    }
    return text;
}

}  // namespace

int runOnHost(const HostProgram& program, std::span<const char* const> arguments) {
    pc::settleProcessStart();
    pc::startMessages();
    const std::string programName(program.name);
    // What is said before the machine is built: the answer to the command line, the camera in
    // use or a port refused.
    pc::TerminalCharset charset(pc::localeCharset());
    auto say = [&](const std::string& text) { charset.write(stderr, programName + ": " + text); };
    const pc::ScreenOption screen = pc::takeScreenOption(arguments, programName);
    if (!screen.problem.empty()) {
        charset.write(stderr, screen.problem);
        return pc::wrongArgumentStatus;
    }
    pc::PortOption portOption{screen.otherArguments, {}, false};
    pc::PortInForce port;
    if (program.usesCameraPort) {
        portOption = pc::takePortOption(screen.otherArguments);
        port = pc::portInForce(portOption.value, std::getenv(pc::portVariable),
                               pc::parallelPort::base);
    }
    const std::string portText = port.name ? pc::describePort(*port.name) : port.given;
    if (const auto answered = pc::answerCommandLine(
            portOption.rest, programName,
            withPortInForce(pc::tr(std::string(program.help).c_str()), portText), charset)) {
        return *answered;
    }
    if (portOption.valueMissing) {
        say(pc::formatted(pc::tr("--port needs a port: %s\n"), pc::portForms));
        return pc::wrongArgumentStatus;
    }
    if (program.usesCameraPort && !port.name) {
        say(pc::formatted(pc::tr("%s names no port: %s\n"), port.given.c_str(), pc::portForms));
        return pc::wrongArgumentStatus;
    }
    pc::CameraChoice camera;
    if (program.usesCameraPort) {
        camera = pc::chooseCamera(pc::PortSystem{}, *port.name);
        say(camera.said);
        if (camera.refusal != 0) return camera.refusal;
    }
    const bool simulated = program.usesCameraPort && !camera.camera.port;

    int status = 0;
    {
        pc::HostMachine host(programName, pc::windowTitle(programName, simulated), screen.choice);
        std::optional<pc::SimulatedCamera> simulatedCamera;
        std::optional<pc::AnswerWatch> answerWatch;
        if (camera.camera.port) {
            host.attach(answerWatch.emplace(*camera.camera.port, [&](std::uint8_t lines) {
                pc::endOnFreshLine();
                say(pc::silentPortLine(camera.camera, lines));
            }));
        }
        if (simulated) host.attach(simulatedCamera.emplace(host.clock()));
        status = host.run(program.work);
    }
    pc::leaveHost();
    return status;
}
