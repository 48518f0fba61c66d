// The camera's parallel port through the kernel's parallel port device interface.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "piclib/host/kernel_ports.h"
#include "piclib/host/port_name.h"
#include "piclib/machine.h"
#include "piclib/parallel_port.h"
#include "piclib/unique_fd.h"

namespace pc {

// The ioctl call, replaceable so that the register traffic can be watched without a port.
using IoctlFunction = int (*)(int fd, unsigned long request, void* argument);
int systemIoctl(int fd, unsigned long request, void* argument);

// Where the kernel lists its parallel ports, keeps their device files and shows its devices and
// modules; a test points these at a tree of its own.
struct PortSystem {
    std::string procRoot = "/proc";
    std::string devRoot = "/dev";
    IoctlFunction ioctl = systemIoctl;
    std::string sysRoot = "/sys";
};

// N of the port parportN whose base address is baseAddress, from the kernel's port list.
std::optional<int> findParport(const std::string& procRoot, unsigned baseAddress);

// A claimed port. Each register access is exactly one ioctl that carries the raw register value,
// so the values of the sensor protocol reach the lines as they stand.
class PpdevPort final : public ParallelDevice {
public:
    PpdevPort(UniqueFd fd, IoctlFunction ioctl);
    ~PpdevPort() override;  // releases the port and closes its device
    PpdevPort(const PpdevPort&) = delete;
    PpdevPort& operator=(const PpdevPort&) = delete;

    void writeData(std::uint8_t value) override;
    void writeControl(std::uint8_t value) override;
    std::uint8_t readStatus() override;

private:
    UniqueFd fd_;
    IoctlFunction ioctl_;
};

// What opening the camera port gave: the claimed port; or no port at the built-in base, or
// "simulated" asked for (the caller then uses the simulated camera); or a port that is named or
// exists but cannot be used, with the reason and the fix.
struct CameraPort {
    std::unique_ptr<PpdevPort> port;
    bool found = false;
    std::string problem;
    std::string device;            // the port's device, when one was found
    std::optional<unsigned> base;  // its I/O base, when the kernel lists it
};

// The port at the build's own base, as the programs take it when nothing names another.
PortName builtInPort();

CameraPort openCameraPort(const PortSystem& system, const PortName& name = builtInPort());

// The ports in a line: "/dev/parport0 at 0x278, /dev/parport1 at 0xdc00".
std::string listedPorts(const std::vector<KernelPort>& ports, const std::string& devRoot);

}  // namespace pc
