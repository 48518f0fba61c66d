// The camera's parallel port: found by its base address, claimed exclusively through ppdev.
#include "piclib/host/ppdev_port.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace pc {
namespace {

// The kernel lists each port as parportN, beside entries of its own such as "default".
std::optional<int> portNumberOf(const std::string& entryName) {
    constexpr std::string_view prefix = "parport";
    if (entryName.size() <= prefix.size() || entryName.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    int number = 0;
    const char* first = entryName.data() + prefix.size();
    const char* last = entryName.data() + entryName.size();
    const auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc{} || end != last) return std::nullopt;
    return number;
}

// base-addr holds the base and the upper base in decimal ("632\t1656"); the first is the one.
std::optional<unsigned long> baseAddressIn(const std::filesystem::path& file) {
    std::ifstream in(file);
    unsigned long base = 0;
    if (!(in >> base)) return std::nullopt;
    return base;
}

std::string hexAddress(unsigned address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", address);
    return text;
}

std::string problemWith(const std::string& device, unsigned baseAddress, const char* step,
                        int error) {
    return "The camera port at " + hexAddress(baseAddress) + " is " + device +
           ", but it could not be " + step + ": " + std::strerror(error) +
           ".\n"
           "The port needs the kernel's ppdev module and membership of the group lp that owns\n"
           "/dev/parport*:\n"
           "    sudo modprobe ppdev\n"
           "    sudo usermod -aG lp $USER    (then log in again)\n"
           "The port is claimed exclusively: no other program may be using it, and the printer\n"
           "driver must not hold it:\n"
           "    sudo modprobe -r lp\n";
}

}  // namespace

int systemIoctl(int fd, unsigned long request, void* argument) {
    return ::ioctl(fd, request, argument);
}

std::optional<int> findParport(const std::string& procRoot, unsigned baseAddress) {
    const std::filesystem::path ports = std::filesystem::path(procRoot) / "sys/dev/parport";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ports, error)) {
        const auto number = portNumberOf(entry.path().filename().string());
        if (!number) continue;
        if (baseAddressIn(entry.path() / "base-addr") == baseAddress) return number;
    }
    return std::nullopt;
}

PpdevPort::PpdevPort(int fd, IoctlFunction ioctl) : fd_(fd), ioctl_(ioctl) {}

PpdevPort::~PpdevPort() {
    ioctl_(fd_, PPRELEASE, nullptr);
    ::close(fd_);
}

void PpdevPort::writeData(std::uint8_t value) {
    ioctl_(fd_, PPWDATA, &value);
}

void PpdevPort::writeControl(std::uint8_t value) {
    ioctl_(fd_, PPWCONTROL, &value);
}

std::uint8_t PpdevPort::readStatus() {
    std::uint8_t value = 0;
    ioctl_(fd_, PPRSTATUS, &value);
    return value;
}

CameraPort openCameraPort(const PortSystem& system, unsigned baseAddress) {
    CameraPort result;
    const auto number = findParport(system.procRoot, baseAddress);
    if (!number) return result;
    result.found = true;
    const std::string device = system.devRoot + "/parport" + std::to_string(*number);
    const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        result.problem = problemWith(device, baseAddress, "opened", errno);
        return result;
    }
    // Exclusive access must be asked for before the claim; it keeps other drivers off the lines
    // while the sensor is scanned.
    if (system.ioctl(fd, PPEXCL, nullptr) != 0 || system.ioctl(fd, PPCLAIM, nullptr) != 0) {
        result.problem = problemWith(device, baseAddress, "claimed", errno);
        ::close(fd);
        return result;
    }
    result.port = std::make_unique<PpdevPort>(fd, system.ioctl);
    return result;
}

}  // namespace pc
