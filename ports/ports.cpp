// bitcam ports on the real machine: the survey and the trial claim, or the timing of a port.
#include "ports/ports.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "piclib/host/formatted.h"
#include "piclib/host/messages.h"
#include "piclib/host/ppdev_port.h"
#include "piclib/host/terminal_charset.h"
#include "piclib/parallel_port.h"
#include "ports/measure.h"
#include "ports/report.h"
#include "ports/survey.h"

namespace ports {
namespace {

// Answers one call of bitcam ports: runPorts chooses by the arguments between the survey, the
// timing of one port, the version and the help, and returns the exit status. Results go to
// standard output and problems to standard error, both through one TerminalCharset. This text is
// only marked here and goes through tr when it is printed; its single %s then takes the default
// I/O base, so an edit has to keep that placeholder.
constexpr const char* usage = pc::trLater(
    "Usage: bitcam ports [--measure PORT | --help | --version]\n"
    "Lists the parallel ports the kernel knows (device, I/O base, modes, the driver that holds\n"
    "each, whether you may open it), says which one capture would take and why, and finds\n"
    "the cases in which no port appears (a PCI card without its driver, a USB printer\n"
    "adapter, ppdev not loaded), each with its fix. Exit status 0 when capture would find a\n"
    "usable real port, 1 when not.\n"
    "\n"
    "  --measure PORT  claims PORT (a device, a parport number or an I/O base), times its\n"
    "                  register accesses and says how long a picture's scans take there\n"
    "\n"
    "capture takes the port that BITCAM_PORT or its option --port names, else the one at %s.\n");

// Returns 2 when the text names no port that can be timed, 1 when the port cannot be opened, 0
// once the times are printed.
int measure(const char* text, pc::TerminalCharset& charset) {
    auto name = pc::parsePortName(text);
    // The simulated camera parses as a port name but is turned away like an unreadable one.
    if (!name || name->kind == pc::PortName::Kind::simulated) {
        charset.write(stderr,
                      pc::formatted(pc::tr("bitcam ports: --measure %s names no port: %s\n"), text,
                                    pc::portForms));
        return 2;
    }
    name->namedBy = std::string("--measure ") + text;
    const pc::CameraPort port = pc::openCameraPort(pc::PortSystem{}, *name);
    if (!port.port) {
        charset.write(stderr, "bitcam ports: " + port.problem);
        return 1;
    }
    const std::string where = port.base
                                  ? pc::formatted(pc::tr("%s, I/O base %s"), port.device.c_str(),
                                                  pc::hexAddress(*port.base).c_str())
                                  : port.device;
    // Timing drives the port's own lines: 5000 data writes of 0, 5000 control writes, then 5000
    // status reads, all before anything is printed.
    charset.write(stdout, scanTimesText(where, timeAccesses(*port.port)));
    return 0;
}

int report(const char* variable, pc::TerminalCharset& charset) {
    // This path has no port option, hence nullopt; variable comes from getenv and is null when the
    // environment does not set it.
    const pc::PortInForce inForce = pc::portInForce(std::nullopt, variable, pc::parallelPort::base);
    if (!inForce.name) {
        charset.write(stderr, pc::formatted(pc::tr("bitcam ports: %s names no port: %s\n"),
                                            inForce.given.c_str(), pc::portForms));
        return 2;
    }
    const pc::PortSystem system;
    const Survey survey = surveyMachine(system);
    // The survey comes before this claim, so it describes the ports as they were without it. The
    // trial lasts until the function returns, after the report is written.
    const pc::CameraPort trial = pc::openCameraPort(system, *inForce.name);
    const Report said = reportOn(survey, *inForce.name, trial);
    charset.write(stdout, said.text);
    return said.status;
}

}  // namespace

int runPorts(std::span<const char* const> arguments, const char* variable) {
    pc::TerminalCharset charset(pc::localeCharset());
    if (arguments.empty()) return report(variable, charset);
    const std::string_view first = arguments[0];
    // Each option is matched together with its argument count, so --measure without a port, or
    // --help with an extra word, falls through to the unknown argument message and status 2.
    if (first == "--measure" && arguments.size() == 2) return measure(arguments[1], charset);
    if (first == "--version" && arguments.size() == 1) {
        charset.write(stdout, std::string("bitcam-ports ") + BITCAM_VERSION + "\n");
        return 0;
    }
    if ((first == "--help" || first == "-h") && arguments.size() == 1) {
        charset.write(stdout,
                      pc::formatted(pc::tr(usage), pc::hexAddress(pc::parallelPort::base).c_str()));
        return 0;
    }
    charset.write(stderr,
                  pc::formatted(pc::tr("bitcam ports: unknown argument \"%s\" (see: bitcam ports "
                                       "--help)\n"),
                                arguments[0]));
    return 2;
}

}  // namespace ports
