// bitcam ports on small trees laid out as /proc, /dev and /sys are on machines with a free port,
// a port lp holds, ppdev missing, a PCI parallel card without its driver, a USB printer adapter,
// and nothing at all.
#include <gtest/gtest.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "piclib/host/ppdev_port.h"
#include "ports/report.h"
#include "ports/survey.h"
#include "tests/port_tree.h"

namespace {

using support::PortTree;

// Succeeds for every request and leaves the argument untouched, so a device file that opens can
// also be claimed.
int claimGranted(int, unsigned long, void*) {
    return 0;
}

// As the kernel answers the claim of a port that lp has registered with.
int claimRefused(int, unsigned long request, void*) {
    // Requests ahead of the claim, such as PPEXCL, still succeed, so the refusal comes from the
    // claim itself, with EBUSY in errno.
    if (request != PPCLAIM) return 0;
    errno = EBUSY;
    return -1;
}

// A PCI function as sysfs shows it: its folder under the bridge, and a link to it from the bus.
void addPciFunction(const PortTree& machine, const std::string& slot, const std::string& pciClass,
                    const std::string& vendor, const std::string& device, bool bound) {
    const std::string folder = "devices/pci0000:00/0000:00:1c.0/" + slot;
    machine.addSys(folder + "/class", pciClass + "\n");
    machine.addSys(folder + "/vendor", vendor + "\n");
    machine.addSys(folder + "/device", device + "\n");
    if (bound) {
        // Writing this empty file also creates the driver's folder, which gives the link below
        // something to point at.
        machine.addSys("bus/pci/drivers/parport_pc/bind", "");
        // A relative link is resolved from the folder that holds it: four steps up lead from the
        // slot's folder to the top of sys. This keeps the link valid wherever the scratch tree
        // lies.
        machine.linkSys(folder + "/driver", "../../../../bus/pci/drivers/parport_pc");
    }
    // bus/pci/devices is three folders deep, so three steps up reach the same top.
    machine.linkSys("bus/pci/devices/" + slot, "../../../" + folder);
}

// A USB device with its first interface, linked from the bus as sysfs does.
void addUsbDevice(const PortTree& machine, const std::string& name, const std::string& id,
                  const std::string& product, const std::string& interfaceClass) {
    const std::string folder = "devices/pci0000:00/0000:00:14.0/usb1/" + name;
    // id has to be four digits, a colon and the product: 067b:2305 gives 067b and 2305.
    machine.addSys(folder + "/idVendor", id.substr(0, 4) + "\n");
    machine.addSys(folder + "/idProduct", id.substr(5) + "\n");
    machine.addSys(folder + "/product", product + "\n");
    // The class is written for the interface, not the device, in a folder nested in the device's
    // own: for 1-1.2 that is 1-1.2/1-1.2:1.0.
    machine.addSys(folder + "/" + name + ":1.0/bInterfaceClass", interfaceClass + "\n");
    machine.linkSys("bus/usb/devices/" + name, "../../../" + folder);
    // The interface gets its own entry beside its device, so a walk over bus/usb/devices meets
    // both.
    machine.linkSys("bus/usb/devices/" + name + ":1.0", "../../../" + folder + "/" + name + ":1.0");
}

struct Case {
    const char* what;
    std::function<void(const PortTree&)> lay;
    // Stands in for the kernel's answers and is independent of the tree: the lp row needs both a
    // holder in the tree and a claim that fails.
    pc::IoctlFunction ioctl;
    const char* inForce;  // BITCAM_PORT, or null
    // 0 where capture would take a real port, 1 otherwise, also when the simulated camera was
    // asked for.
    int status;
    std::vector<std::string> said;  // in this order; @dev@ is the tree's device folder
    std::vector<std::string> notSaid;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> rows = {
        {"a free port at the built-in base",
         [](const PortTree& m) {
             // 632 is 0x278, the base in force when BITCAM_PORT is null.
             m.addPort("parport0", "632\t1656\n");
             m.addDevice("parport0");
             // Lays down the module's folder, as for a loaded ppdev; the row for ppdev not loaded
             // leaves out both this and the device file.
             m.addSys("module/ppdev/refcnt", "0\n");
         },
         claimGranted, nullptr, 0,
         {"Parallel ports the kernel lists:\n"
          "  @dev@/parport0  I/O base 0x278  modes PCSPP,TRISTATE  free; you may open it\n"
          "capture would take @dev@/parport0 (I/O base 0x278, from the built-in base): it opens "
          "and claims it.\n"},
         {"ppdev module is not loaded", "No parallel port"}},
        {"lp holds the port",
         [](const PortTree& m) {
             m.addPort("parport0", "632\t1656\n", {"lp"});
             m.addDevice("parport0");
             m.addSys("module/ppdev/refcnt", "0\n");
         },
         claimRefused, nullptr, 1,
         {"  held by lp; you may open it\n",
          "capture would refuse @dev@/parport0 (from the built-in base): the printer driver lp "
          "holds it: sudo modprobe -r lp\n"},
         {}},
        {"ppdev not loaded",
         [](const PortTree& m) { m.addPort("parport0", "632\t1656\n"); }, claimGranted, nullptr, 1,
         {"free; no device file (ppdev not loaded)\n",
          "capture would refuse @dev@/parport0 (from the built-in base): no device file: load "
          "ppdev: sudo modprobe ppdev\n",
          "The ppdev module is not loaded, so no program can reach the ports: sudo modprobe ppdev"},
         {}},
        {"two ports, the one at the base held by another program, BITCAM_PORT naming the other",
         [](const PortTree& m) {
             // ppdev0 holds the port at the built-in base, but BITCAM_PORT picks parport1, whose
             // 56320 is 0xdc00, so that holder does not matter and the status is 0.
             m.addPort("parport0", "632\t1656\n", {"ppdev0"});
             m.addPort("parport1", "56320\t56328\n", {}, "PCSPP,TRISTATE,EPP\n");
             m.addDevice("parport0");
             m.addDevice("parport1");
             m.addSys("module/ppdev/refcnt", "1\n");
         },
         claimGranted, "0xdc00", 0,
         {"  @dev@/parport0  I/O base 0x278  modes PCSPP,TRISTATE  held by ppdev0 (a program "
          "through ppdev); you may open it\n"
          "  @dev@/parport1  I/O base 0xdc00  modes PCSPP,TRISTATE,EPP  free; you may open it\n",
          "capture would take @dev@/parport1 (I/O base 0xdc00, from BITCAM_PORT=0xdc00)"},
         {}},
        {"a port at another base",
         [](const PortTree& m) {
             // 888 is 0x378. A port at another base is not taken in place of the built-in one; the
             // report offers its base as the choice to make.
             m.addPort("parport0", "888\t1912\n");
             m.addDevice("parport0");
             m.addSys("module/ppdev/refcnt", "0\n");
         },
         claimGranted, nullptr, 1,
         {"capture would run the simulated camera: no parallel port at 0x278. Choose one: "
          "BITCAM_PORT=0x378 bitcam capture, or capture --port 0x378\n"},
         {}},
        {"a device named that is not there",
         [](const PortTree& m) {
             // This port could be used, yet a device named by path gets no substitute when it
             // fails to open.
             m.addPort("parport0", "632\t1656\n");
             m.addDevice("parport0");
             m.addSys("module/ppdev/refcnt", "0\n");
         },
         claimGranted, "/nowhere/parport7", 1,
         {"capture would refuse /nowhere/parport7 (from BITCAM_PORT=/nowhere/parport7): The camera "
          "port /nowhere/parport7 could not be opened: No such file or directory.\n"},
         {}},
        {"the simulated camera asked for",
         [](const PortTree& m) {
             m.addPort("parport0", "632\t1656\n");
             m.addDevice("parport0");
             m.addSys("module/ppdev/refcnt", "0\n");
         },
         claimGranted, "simulated", 1,
         {"capture would run the simulated camera, as BITCAM_PORT=simulated asks.\n"}, {}},
        {"a PCI parallel card without its driver",
         [](const PortTree& m) {
             // Of the three functions the second alone must be reported: the first is no parallel
             // controller, and the third has a driver link.
             addPciFunction(m, "0000:00:02.0", "0x030000", "0x8086", "0x0166", true);  // graphics
             addPciFunction(m, "0000:03:00.0", "0x070101", "0x1c00", "0x3050", false);
             addPciFunction(m, "0000:04:00.0", "0x070100", "0x9710", "0x9865", true);
             m.addSys("module/parport_pc/refcnt", "0\n");
         },
         claimGranted, nullptr, 1,
         {"The kernel lists no parallel port.\n",
          "PCI parallel controller 0000:03:00.0 (1c00:3050) has no driver: sudo modprobe "
          "parport_pc; echo 1c00 3050 | sudo tee /sys/bus/pci/drivers/parport_pc/new_id\n"},
         {"0000:04:00.0", "0000:00:02.0", "No parallel port"}},
        {"a USB printer adapter",
         [](const PortTree& m) {
             // The hub must stay out of the report. Its unwanted text is 1-1 followed by a space
             // and a bracket, which the adapter's 1-1.2 does not match.
             addUsbDevice(m, "1-1", "05e3:0610", "USB2.0 Hub", "09");
             addUsbDevice(m, "1-1.2", "067b:2305", "IEEE-1284 Controller", "07");
         },
         claimGranted, nullptr, 1,
         {"USB printer adapter 1-1.2 (067b:2305 IEEE-1284 Controller) cannot drive the camera: it "
          "passes print jobs, not the port's lines"},
         {"1-1 (", "No parallel port"}},
        {"nothing, and no PC port driver",
         [](const PortTree&) {}, claimGranted, nullptr, 1,
         {"The kernel lists no parallel port.\n"
          "capture would run the simulated camera: no parallel port at 0x278.\n"
          "No parallel port: the PC port driver is not loaded: sudo modprobe parport_pc"},
         {}},
        {"nothing, with the PC port driver loaded",
         [](const PortTree& m) { m.addSys("module/parport_pc/refcnt", "0\n"); }, claimGranted,
         nullptr, 1, {"No parallel port: the machine shows the kernel none; enable an onboard port"},
         {"modprobe"}},
    };
    return rows;
}

// Each row runs the whole path on a tree of its own: the survey reads the tree, openCameraPort
// tries the port in force, and reportOn joins both into one text and a status.
TEST(PortsReport, EachMachineWithItsCaseAndFix) {
    for (const Case& row : cases()) {
        PortTree machine;
        row.lay(machine);
        const pc::PortSystem system = machine.system(row.ioctl);
        const auto inForce = pc::portInForce(std::nullopt, row.inForce, 0x278);
        ASSERT_TRUE(inForce.name) << row.what;
        const ports::Survey survey = ports::surveyMachine(system);
        const pc::CameraPort trial = pc::openCameraPort(system, *inForce.name);
        const ports::Report report = ports::reportOn(survey, *inForce.name, trial);
        EXPECT_EQ(report.status, row.status) << row.what << "\n" << report.text;
        std::size_t from = 0;
        for (const std::string& part : row.said) {
            // Each part is looked for behind the last one found, which checks the order as well as
            // the words.
            const auto at = report.text.find(machine.inTree(part), from);
            EXPECT_NE(at, std::string::npos) << row.what << ": no " << part << "\n" << report.text;
            // A missing part leaves from where it was, so the parts after it are still checked;
            // adding to npos would wrap round to a small number.
            if (at != std::string::npos) from = at + part.size();
        }
        for (const std::string& part : row.notSaid) {
            // The search minds the case: "No parallel port", which opens the closing advice, does
            // not match "The kernel lists no parallel port", which the same report may contain.
            EXPECT_EQ(report.text.find(part), std::string::npos) << row.what << ": " << part << " in\n" << report.text;
        }
    }
}

}  // namespace
