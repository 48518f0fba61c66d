// The report of bitcam ports, a line each: the ports, capture's choice, the ports that are missing.
#include "ports/report.h"

#include <algorithm>

#include "piclib/host/formatted.h"
#include "piclib/host/messages.h"

namespace ports {
namespace {

using pc::formatted;

// Matches by prefix, so a holder listed as "ppdev0" counts for "ppdev", while "lp" does not match
// it. A port without holders gives false.
bool heldBy(const ListedPort& port, std::string_view driver) {
    return std::any_of(port.kernel.holders.begin(), port.kernel.holders.end(),
                       [&](const std::string& holder) { return holder.starts_with(driver); });
}

// Joins the holders in the order the kernel port lists them and marks those that begin with
// "ppdev". Holders "lp" and "ppdev0" give "held by lp, ppdev0 (a program through ppdev)", before
// translation.
std::string holderText(const ListedPort& port) {
    if (port.kernel.holders.empty()) return pc::tr("free");
    std::string holders;
    for (const std::string& holder : port.kernel.holders) {
        if (!holders.empty()) holders += ", ";
        holders += holder.starts_with("ppdev")
                       ? formatted(pc::tr("%s (a program through ppdev)"), holder.c_str())
                       : holder;
    }
    return formatted(pc::tr("held by %s"), holders.c_str());
}

// The missing file comes first because surveyMachine leaves mayOpen false for it too; asked the
// other way round, an unloaded ppdev would read as a matter of permissions.
std::string accessText(const ListedPort& port) {
    if (!port.deviceExists) return pc::tr("no device file (ppdev not loaded)");
    return port.mayOpen ? pc::tr("you may open it") : pc::tr("you may not open it");
}

// A base or modes the kernel did not give print as "unknown", so the line keeps its columns. The
// strings behind the c_str() pointers live until formatted returns.
std::string portLine(const ListedPort& port) {
    const std::string base = port.kernel.base ? pc::hexAddress(*port.kernel.base) : "unknown";
    const std::string modes = port.kernel.modes.empty() ? "unknown" : port.kernel.modes;
    return formatted(pc::tr("  %s  I/O base %s  modes %s  %s; %s\n"), port.device.c_str(),
                     base.c_str(), modes.c_str(), holderText(port).c_str(),
                     accessText(port).c_str());
}

// Compares the whole device path. The pointer leads into survey.ports, so it holds only while the
// survey lives and that vector is unchanged; null means the survey does not list the device.
const ListedPort* listedAs(const Survey& survey, const std::string& device) {
    const auto found = std::find_if(survey.ports.begin(), survey.ports.end(),
                                    [&](const ListedPort& port) { return port.device == device; });
    return found == survey.ports.end() ? nullptr : &*found;
}

// Why the port found cannot be used, from what the survey saw of it, with the fix.
std::string refusalFix(const Survey& survey, const pc::CameraPort& trial) {
    // The checks run from the outermost obstacle inwards: no listing, no device file, no
    // permission, then a holder. The first that applies gives the only advice, so a port that is
    // both forbidden and held is first reported as forbidden.
    const ListedPort* port = listedAs(survey, trial.device);
    // Takes the first line of the problem, and + 1 keeps its newline, which ends the report's
    // line. This relies on the problem having a newline: npos + 1 wraps to 0 and would take
    // nothing.
    if (!port) return trial.problem.substr(0, trial.problem.find('\n') + 1);
    if (!port->deviceExists) return pc::tr("no device file: load ppdev: sudo modprobe ppdev\n");
    if (!port->mayOpen) {
        return pc::tr("you may not open it: sudo usermod -aG lp $USER, then log in again\n");
    }
    // Asked before ppdev, so a port that lists both holders gets the advice about the printer
    // driver.
    if (heldBy(*port, "lp")) return pc::tr("the printer driver lp holds it: sudo modprobe -r lp\n");
    if (heldBy(*port, "ppdev"))
        return pc::tr("another program has it claimed: end that program first\n");
    // Nothing in the survey explains the refusal, so the first line of the trial's own message
    // stands.
    return trial.problem.substr(0, trial.problem.find('\n') + 1);
}

// Gives exactly one sentence, by the first case that fits: the port opened, the simulated camera
// was asked for, a port was found but refused, the start fails with no port found, or no port lies
// at the address and the simulated camera steps in. Each later case relies on the earlier ones
// having been ruled out.
std::string captureLine(const Survey& survey, const pc::PortName& inForce,
                        const pc::CameraPort& trial) {
    // An empty namedBy means that no setting named the port.
    const std::string from =
        inForce.namedBy.empty() ? std::string(pc::tr("the built-in base")) : inForce.namedBy;
    if (trial.port) {
        const std::string base = trial.base ? pc::hexAddress(*trial.base) : "unknown";
        return formatted(
            pc::tr("capture would take %s (I/O base %s, from %s): it opens and claims it.\n"),
            trial.device.c_str(), base.c_str(), from.c_str());
    }
    if (inForce.kind == pc::PortName::Kind::simulated) {
        return formatted(pc::tr("capture would run the simulated camera, as %s asks.\n"),
                         from.c_str());
    }
    // The format has no newline of its own, since each text from refusalFix brings one. The same
    // goes for the problem line in the next case.
    if (trial.found) {
        return formatted(pc::tr("capture would refuse %s (from %s): %s"), trial.device.c_str(),
                         from.c_str(), refusalFix(survey, trial).c_str());
    }
    if (!trial.problem.empty()) {
        return formatted(pc::tr("capture would refuse to start: %s"),
                         trial.problem.substr(0, trial.problem.find('\n') + 1).c_str());
    }
    // Reached only when nothing was opened, found or reported as a problem, so the value in force
    // is shown as the address that was looked for.
    const std::string base = pc::hexAddress(inForce.value);
    if (survey.ports.empty()) {
        return formatted(
            pc::tr("capture would run the simulated camera: no parallel port at %s.\n"),
            base.c_str());
    }
    // front() needs a port, which the return above for an empty list ensures. The suggestion is
    // that port's base address, or its kernel number where the base is unknown: port 1 without a
    // base gives BITCAM_PORT=1 and --port 1.
    const ListedPort& first = survey.ports.front();
    const std::string choice = first.kernel.base ? pc::hexAddress(*first.kernel.base)
                                                 : std::to_string(first.kernel.number);
    return formatted(
        pc::tr("capture would run the simulated camera: no parallel port at %s. Choose one: "
               "BITCAM_PORT=%s bitcam capture, or capture --port %s\n"),
        base.c_str(), choice.c_str(), choice.c_str());
}

// The cases in which the kernel shows no port, or none a program can reach.
std::string missingPortLines(const Survey& survey) {
    std::string text;
    for (const UnboundController& card : survey.unbound) {
        // The ids are printed twice, first to identify the card, then as the pair written to
        // new_id. With vendor 1c00 and device 3050 the command reads "echo 1c00 3050". The survey
        // has already removed their 0x.
        text += formatted(pc::tr("PCI parallel controller %s (%s:%s) has no driver: sudo modprobe "
                                 "parport_pc; echo %s "
                                 "%s | sudo tee /sys/bus/pci/drivers/parport_pc/new_id\n"),
                          card.slot.c_str(), card.vendor.c_str(), card.device.c_str(),
                          card.vendor.c_str(), card.device.c_str());
    }
    for (const UsbPrinter& adapter : survey.usbPrinters) {
        text += formatted(
            pc::tr(
                "USB printer adapter %s (%s %s) cannot drive the camera: it passes print jobs, not "
                "the "
                "port's lines the sensor is strobed through; use an onboard port or a PCI, PCIe or "
                "ExpressCard card\n"),
            adapter.name.c_str(), adapter.id.c_str(), adapter.product.c_str());
    }
    // Said only when ports are listed: without one, loading ppdev would give no program anything
    // to reach.
    if (!survey.ports.empty() && !survey.ppdevLoaded) {
        text += pc::tr(
            "The ppdev module is not loaded, so no program can reach the ports: sudo modprobe "
            "ppdev (at every start: echo ppdev | sudo tee /etc/modules-load.d/ppdev.conf)\n");
    }
    // The general advice is a last resort. A controller or USB adapter described above already
    // explains the empty list, and text is then no longer empty.
    if (survey.ports.empty() && text.empty()) {
        text +=
            survey.parportPcLoaded
                ? pc::tr(
                      "No parallel port: the machine shows the kernel none; enable an onboard port "
                      "in the firmware settings, or fit a PCI, PCIe or ExpressCard parallel card\n")
                : pc::tr(
                      "No parallel port: the PC port driver is not loaded: sudo modprobe "
                      "parport_pc "
                      "(and enable the port in the firmware settings)\n");
    }
    return text;
}

}  // namespace

// Only puts text together from what the survey and the trial found; it opens nothing itself. The
// list comes first, then capture's choice, then the remedies.
Report reportOn(const Survey& survey, const pc::PortName& inForce, const pc::CameraPort& trial) {
    Report report;
    if (survey.ports.empty()) {
        report.text = pc::tr("The kernel lists no parallel port.\n");
    } else {
        report.text = pc::tr("Parallel ports the kernel lists:\n");
        for (const ListedPort& port : survey.ports) report.text += portLine(port);
    }
    report.text += captureLine(survey, inForce, trial);
    report.text += missingPortLines(survey);
    // Only an opened port gives 0. The simulated camera gives 1, even where it was asked for.
    report.status = trial.port ? 0 : 1;
    return report;
}

}  // namespace ports
