// The camera port code on a real kernel's parallel port, run inside the test guest.
//
// Usage: vm_port_probe find | hold | registers | picture | rates
//   find       the port at the camera's base, from the kernel's own port list
//   hold       claims the port and keeps it until standard input ends
//   registers  every value of the sensor protocol written through the port and read back
//   picture    one whole picture taken over the port, checked against the lines it read
//   rates      register accesses a second through ppdev, against plain system calls
// Each prints what it found on standard output and exits 0 when that is what it should be.
#include <linux/ppdev.h>
#include <sys/io.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "capture/sensor.h"
#include "piclib/host/ppdev_port.h"
#include "piclib/parallel_port.h"
#include "piclib/testing/test_machine.h"

namespace {

namespace port = pc::parallelPort;
using Clock = std::chrono::steady_clock;

// The port's device, as the port code claimed it, for the reads that the code never makes.
int claimedFd = -1;

int watchingIoctl(int fd, unsigned long request, void* argument) {
    if (request == PPCLAIM) claimedFd = fd;
    return pc::systemIoctl(fd, request, argument);
}

pc::CameraPort openPort() {
    pc::PortSystem system;
    system.ioctl = watchingIoctl;
    pc::CameraPort camera = pc::openCameraPort(system);
    if (!camera.found) std::printf("no port at 0x%X\n", port::base);
    if (!camera.problem.empty()) std::printf("%s", camera.problem.c_str());
    return camera;
}

std::uint8_t readByte(unsigned long request) {
    std::uint8_t value = 0;
    if (::ioctl(claimedFd, request, &value) != 0) std::perror("ioctl");
    return value;
}

int find() {
    const auto number = pc::findParport("/proc", port::base);
    if (!number) {
        std::printf("find: no port at 0x%X\n", port::base);
        return 1;
    }
    std::printf("find: parport%d at 0x%X\n", *number, port::base);
    return 0;
}

int hold() {
    const pc::CameraPort camera = openPort();
    if (!camera.port) return 1;
    std::printf("hold: claimed\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    std::printf("hold: released\n");
    return 0;
}

// The registers as the emulated hardware holds them, read past the driver with port I/O: the
// driver answers a control read from its own copy.
struct Hardware {
    bool open = ::ioperm(port::base, 3, 1) == 0;
    std::uint8_t data() const { return open ? ::inb(port::dataRegister) : 0; }
    std::uint8_t control() const { return open ? ::inb(port::controlRegister) : 0; }
};

int registers() {
    const pc::CameraPort camera = openPort();
    if (!camera.port) return 1;
    const Hardware hardware;
    if (!hardware.open) std::perror("ioperm");
    int faults = hardware.open ? 0 : 1;
    using namespace port::controlLine;
    // The bits of the four lines: the register's upper bits are the port's own.
    constexpr std::uint8_t controlLines = strobe | autoFeed | init | selectIn;
    // The sensor protocol's strobe patterns: the preset's column and row latches, the
    // read-out's, and the end of a cell.
    constexpr std::uint8_t patterns[] = {strobe | autoFeed, strobe | autoFeed | selectIn, 0,
                                         selectIn, init};
    for (const std::uint8_t pattern : patterns) {
        camera.port->writeControl(pattern);
        const std::uint8_t driver = readByte(PPRCONTROL);
        const std::uint8_t held = hardware.control();
        const bool ok = driver == pattern && (held & controlLines) == pattern;
        std::printf("registers: control 0x%02X reads 0x%02X through ppdev, 0x%02X on the port %s\n",
                    pattern, driver, held, ok ? "ok" : "WRONG");
        faults += ok ? 0 : 1;
    }
    // Column bytes at both ends and their mapped forms, and row bytes at both ends.
    constexpr std::uint8_t values[] = {0x40, 0xBF, 0xBC, 0x7F, 0x7C, 0x00, 0x01, 0x41, 0xFF};
    for (const std::uint8_t value : values) {
        camera.port->writeData(value);
        const std::uint8_t driver = readByte(PPRDATA);
        const std::uint8_t held = hardware.data();
        const bool ok = driver == value && held == value;
        std::printf("registers: data 0x%02X reads 0x%02X through ppdev, 0x%02X on the port %s\n",
                    value, driver, held, ok ? "ok" : "WRONG");
        faults += ok ? 0 : 1;
    }
    std::printf("registers: %s\n", faults == 0 ? "all as written" : "FAULTS");
    return faults == 0 ? 0 : 1;
}

constexpr std::uint16_t exposureMs = 100;

std::array<std::uint8_t, 4096> frame;

// With nothing on the port every cell reads the same level of Paper Out, and the seam
// correction keeps a frame of one level as it is.
int picture() {
    pc::CameraPort camera = openPort();
    if (!camera.port) return 1;
    pc::testing::TestMachine machine(false);
    machine.attach(*camera.port);
    frame.fill(0x5A);
    const auto start = Clock::now();
    machine.run([] {
        takePicture(frame.data(), exposureMs, false);
        return 0;
    });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const bool lineHigh = (camera.port->readStatus() & port::statusLine::paperOut) != 0;
    const std::uint8_t level = lineHigh ? 0xFF : 0x00;
    int unlike = 0;
    for (const std::uint8_t byte : frame) unlike += byte == level ? 0 : 1;
    std::printf(
        "picture: full frame in %.2f s over ppdev, Paper Out reads %s, %d of %zu bytes "
        "unlike it\n",
        seconds, lineHigh ? "high" : "low", unlike, frame.size());
    return unlike == 0 ? 0 : 1;
}

// Calls a second of one kind: a register access through the port code, or a system call that
// does nothing.
template <typename Call>
double callsPerSecond(Call call) {
    constexpr int calls = 20'000;
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) call(i);
    return calls / std::chrono::duration<double>(Clock::now() - start).count();
}

int rates() {
    const pc::CameraPort camera = openPort();
    if (!camera.port) return 1;
    pc::PpdevPort& port = *camera.port;
    const double plain = callsPerSecond([](int) { ::syscall(SYS_getppid); });
    const double writes =
        callsPerSecond([&](int i) { port.writeData(static_cast<std::uint8_t>(i)); });
    const double reads = callsPerSecond([&](int) { port.readStatus(); });
    std::printf("rates: %.0f plain system calls a second (%.2f us each)\n", plain, 1e6 / plain);
    std::printf("rates: %.0f data writes a second through ppdev (%.2f us each)\n", writes,
                1e6 / writes);
    std::printf("rates: %.0f status reads a second through ppdev (%.2f us each)\n", reads,
                1e6 / reads);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 2 ? argv[1] : "";
    if (mode == "find") return find();
    if (mode == "hold") return hold();
    if (mode == "registers") return registers();
    if (mode == "picture") return picture();
    if (mode == "rates") return rates();
    std::fprintf(stderr, "usage: %s find | hold | registers | picture | rates\n", argv[0]);
    return 2;
}
