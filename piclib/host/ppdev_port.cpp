// The camera's parallel port: found by its base, number or device, claimed exclusively through
// ppdev.
#include "piclib/host/ppdev_port.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "piclib/host/formatted.h"
#include "piclib/host/messages.h"
#include "piclib/unique_fd.h"

namespace pc {
namespace {

// Why a port found could not be used, then what to do: the headline told by whether the kernel
// gave the port's base and by the step that failed.
std::string problemWith(const CameraPort& found, bool claiming, int error) {
    const char* reason = std::strerror(error);
    std::string headline;
    if (found.base) {
        const std::string base = hexAddress(*found.base);
        headline = claiming ? formatted(tr("The camera port at %s is %s, but it could not be "
                                           "claimed: %s.\n"),
                                        base.c_str(), found.device.c_str(), reason)
                            : formatted(tr("The camera port at %s is %s, but it could not be "
                                           "opened: %s.\n"),
                                        base.c_str(), found.device.c_str(), reason);
    } else {
        headline = claiming ? formatted(tr("The camera port %s could not be claimed: %s.\n"),
                                        found.device.c_str(), reason)
                            : formatted(tr("The camera port %s could not be opened: %s.\n"),
                                        found.device.c_str(), reason);
    }
    return headline +
           tr("The port needs the kernel's ppdev module and membership of the group lp that owns\n"
              "/dev/parport*:\n"
              "    sudo modprobe ppdev\n"
              "    sudo usermod -aG lp $USER    (then log in again)\n"
              "The port is claimed exclusively: no other program may be using it, and the\n"
              "printer driver must not hold it:\n"
              "    sudo modprobe -r lp\n");
}

// A named port that the kernel does not list: which ones it does, or how to get one.
std::string notListed(const PortName& name, const std::vector<KernelPort>& ports,
                      const std::string& devRoot) {
    const std::string port = describePort(name);
    if (ports.empty()) {
        return formatted(
            tr("%s: the kernel lists no parallel port %s, and no other either.\n"
               "Load the PC port driver (sudo modprobe parport_pc); for a port on a card, and for\n"
               "what else the machine has, see: bitcam ports\n"),
            name.namedBy.c_str(), port.c_str());
    }
    return formatted(
        tr("%s: the kernel lists no parallel port %s.\n"
           "It lists %s: name one of them, or see what the machine has: bitcam ports\n"),
        name.namedBy.c_str(), port.c_str(), listedPorts(ports, devRoot).c_str());
}

// The kernel's entry for the device /dev/parportN, when the name ends so.
const KernelPort* listedDevice(const std::vector<KernelPort>& ports, const std::string& device) {
    const std::string file = std::filesystem::path(device).filename().string();
    const auto found = std::find_if(ports.begin(), ports.end(), [&](const KernelPort& port) {
        return file == "parport" + std::to_string(port.number);
    });
    return found == ports.end() ? nullptr : &*found;
}

const KernelPort* listedPort(const std::vector<KernelPort>& ports, const PortName& name) {
    switch (name.kind) {
        case PortName::Kind::base:
            return portAtBase(ports, name.value);
        case PortName::Kind::number: {
            const auto found =
                std::find_if(ports.begin(), ports.end(), [&](const KernelPort& port) {
                    return port.number == static_cast<int>(name.value);
                });
            return found == ports.end() ? nullptr : &*found;
        }
        case PortName::Kind::device:
            return listedDevice(ports, name.device);
        case PortName::Kind::simulated:
            break;
    }
    return nullptr;
}

}  // namespace

int systemIoctl(int fd, unsigned long request, void* argument) {
    return ::ioctl(fd, request, argument);
}

std::optional<int> findParport(const std::string& procRoot, unsigned baseAddress) {
    const std::vector<KernelPort> ports = kernelPorts(procRoot);
    const KernelPort* port = portAtBase(ports, baseAddress);
    if (!port) return std::nullopt;
    return port->number;
}

std::string listedPorts(const std::vector<KernelPort>& ports, const std::string& devRoot) {
    std::string text;
    for (const KernelPort& port : ports) {
        if (!text.empty()) text += ", ";
        text += deviceOf(devRoot, port.number);
        if (port.base) text += " at " + hexAddress(*port.base);
    }
    return text;
}

PpdevPort::PpdevPort(UniqueFd fd, IoctlFunction ioctl) : fd_(std::move(fd)), ioctl_(ioctl) {}

PpdevPort::~PpdevPort() {
    ioctl_(fd_.get(), PPRELEASE, nullptr);
}

void PpdevPort::writeData(std::uint8_t value) {
    ioctl_(fd_.get(), PPWDATA, &value);
}

void PpdevPort::writeControl(std::uint8_t value) {
    ioctl_(fd_.get(), PPWCONTROL, &value);
}

std::uint8_t PpdevPort::readStatus() {
    std::uint8_t value = 0;
    ioctl_(fd_.get(), PPRSTATUS, &value);
    return value;
}

PortName builtInPort() {
    return {PortName::Kind::base, parallelPort::base, {}, {}};
}

CameraPort openCameraPort(const PortSystem& system, const PortName& name) {
    CameraPort result;
    if (name.kind == PortName::Kind::simulated) return result;
    const std::vector<KernelPort> ports = kernelPorts(system.procRoot);
    const KernelPort* listed = listedPort(ports, name);
    if (name.kind == PortName::Kind::device) {
        result.device = name.device;
        if (listed) result.base = listed->base;
    } else if (listed) {
        result.device = deviceOf(system.devRoot, listed->number);
        result.base = listed->base;
    } else {
        // Only a port that the user named is missed; at the built-in base, none means the
        // simulated camera.
        if (!name.namedBy.empty()) result.problem = notListed(name, ports, system.devRoot);
        return result;
    }
    result.found = true;
    UniqueFd fd(::open(result.device.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0) {
        result.problem = problemWith(result, false, errno);
        return result;
    }
    // Exclusive access must be asked for before the claim; it keeps other drivers off the lines
    // while the sensor is scanned.
    if (system.ioctl(fd.get(), PPEXCL, nullptr) != 0 ||
        system.ioctl(fd.get(), PPCLAIM, nullptr) != 0) {
        result.problem = problemWith(result, true, errno);
        return result;
    }
    result.port = std::make_unique<PpdevPort>(std::move(fd), system.ioctl);
    return result;
}

}  // namespace pc
