// What the machine has for the camera: the kernel's parallel ports, and from sysfs the
// controllers and adapters that give none.
#pragma once

#include <string>
#include <vector>

#include "piclib/host/kernel_ports.h"
#include "piclib/host/ppdev_port.h"

namespace ports {

struct ListedPort {
    pc::KernelPort kernel;
    std::string device;         // /dev/parportN
    bool deviceExists = false;  // ppdev has made it
    bool mayOpen = false;       // this user may open it for reading and writing
};

// A PCI device of class 0x0701, a parallel controller, with no driver bound to it.
struct UnboundController {
    std::string slot;    // 0000:03:00.0
    std::string vendor;  // 1c00, as new_id takes it
    std::string device;  // 3050
};

// A USB interface of the printer class: it carries print jobs, not the port's lines.
struct UsbPrinter {
    std::string name;     // 1-1.2
    std::string id;       // 067b:2305
    std::string product;  // as the adapter names itself, when it does
};

struct Survey {
    std::vector<ListedPort> ports;
    bool ppdevLoaded = false;
    bool parportPcLoaded = false;
    std::vector<UnboundController> unbound;
    std::vector<UsbPrinter> usbPrinters;
};

Survey surveyMachine(const pc::PortSystem& system);

}  // namespace ports
