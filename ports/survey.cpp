// The machine surveyed through /proc, /dev and /sys: nothing is opened but files that say.
#include "ports/survey.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace ports {
namespace {

namespace fs = std::filesystem;

std::string firstLineOf(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// sysfs writes its ids as "0x1c00"; new_id takes them bare.
std::string bareId(std::string id) {
    if (id.starts_with("0x")) id.erase(0, 2);
    return id;
}

std::vector<fs::path> entriesOf(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Class 0x0701 is a parallel controller, whatever its programming interface.
std::vector<UnboundController> unboundControllers(const fs::path& sys) {
    std::vector<UnboundController> found;
    for (const fs::path& device : entriesOf(sys / "bus/pci/devices")) {
        if (!firstLineOf(device / "class").starts_with("0x0701")) continue;
        std::error_code error;
        if (fs::exists(device / "driver", error)) continue;
        found.push_back({device.filename().string(), bareId(firstLineOf(device / "vendor")),
                         bareId(firstLineOf(device / "device"))});
    }
    return found;
}

// A USB interface (1-1.2:1.0) of class 07 belongs to the device before the colon.
std::vector<UsbPrinter> usbPrinters(const fs::path& sys) {
    constexpr const char* printerClass = "07";
    std::vector<UsbPrinter> found;
    const fs::path devices = sys / "bus/usb/devices";
    for (const fs::path& interface : entriesOf(devices)) {
        const std::string name = interface.filename().string();
        const auto colon = name.find(':');
        if (colon == std::string::npos) continue;
        if (firstLineOf(interface / "bInterfaceClass") != printerClass) continue;
        const fs::path device = devices / name.substr(0, colon);
        const std::string adapter = name.substr(0, colon);
        if (!found.empty() && found.back().name == adapter) continue;
        found.push_back({adapter,
                         firstLineOf(device / "idVendor") + ":" + firstLineOf(device / "idProduct"),
                         firstLineOf(device / "product")});
    }
    return found;
}

bool moduleLoaded(const fs::path& sys, const char* module) {
    std::error_code error;
    return fs::exists(sys / "module" / module, error);
}

}  // namespace

Survey surveyMachine(const pc::PortSystem& system) {
    Survey survey;
    const fs::path sys = system.sysRoot;
    for (pc::KernelPort& kernel : pc::kernelPorts(system.procRoot)) {
        ListedPort port{std::move(kernel), {}, false, false};
        port.device = pc::deviceOf(system.devRoot, port.kernel.number);
        std::error_code error;
        port.deviceExists = fs::exists(port.device, error);
        port.mayOpen = port.deviceExists && ::access(port.device.c_str(), R_OK | W_OK) == 0;
        survey.ports.push_back(std::move(port));
    }
    // A ppdev built into the kernel has no module folder but its device class all the same.
    std::error_code error;
    survey.ppdevLoaded = moduleLoaded(sys, "ppdev") || fs::exists(sys / "class/ppdev", error);
    survey.parportPcLoaded = moduleLoaded(sys, "parport_pc");
    survey.unbound = unboundControllers(sys);
    survey.usbPrinters = usbPrinters(sys);
    return survey;
}

}  // namespace ports
