// The camera port on ppdev: discovery by base address, register traffic, opening and its failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "piclib/host/ppdev_port.h"
#include "piclib/host/camera_choice.h"
#include "tests/port_tree.h"

namespace {

namespace fs = std::filesystem;
using support::PortTree;

constexpr unsigned base278 = 0x278;
// The built-in base, with namedBy empty as portInForce leaves it. chooseCamera treats it
// differently from a base the user named: nothing at 0x278 leads to the simulated camera here, but
// to a refusal when BITCAM_PORT=0x278 asked for it.
const pc::PortName atBase278{pc::PortName::Kind::base, base278, {}, {}};

struct Call {
    unsigned long request;
    int value;  // the byte the call carried, or -1 for a call without one
};

// fakeIoctl is a plain function with no object behind it, so its log and its settings are shared
// variables that SetUp resets before each test.
std::vector<Call> calls;
std::uint8_t statusLines = 0;
unsigned long failingRequest = 0;
int failingErrno = 0;

int fakeIoctl(int, unsigned long request, void* argument) {
    // A request made to fail returns before it is logged, so calls holds the successful ones
    // alone.
    if (request == failingRequest) {
        errno = failingErrno;
        return -1;
    }
    // Filled in before the log reads the argument, so that the log shows the byte the caller gets.
    if (request == PPRSTATUS) *static_cast<std::uint8_t*>(argument) = statusLines;
    // Only for these three requests is the argument read; for others, such as PPCLAIM, it is not
    // touched and -1 is logged.
    const bool carriesByte = request == PPWDATA || request == PPWCONTROL || request == PPRSTATUS;
    calls.push_back({request, carriesByte ? *static_cast<std::uint8_t*>(argument) : -1});
    return 0;
}

class PpdevTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        statusLines = 0;
        failingRequest = 0;
        failingErrno = 0;
    }
    // Files are opened for real in the scratch tree; the ioctl alone is faked.
    pc::PortSystem fakeSystem() const {
        return tree.system(fakeIoctl);
    }
    PortTree tree;
};

// findParport goes by decimal text: 632 is 0x278, while an entry reading 0x278 does not match. The
// first figure counts, so 632 followed by -1 is still found, and a base that cannot be read does
// not end the search.
TEST_F(PpdevTest, FindsThePortByItsDecimalBaseAddress) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> ports;
        std::optional<int> expected;
    };
    const std::vector<Case> cases = {
        {"no parport directory", {}, std::nullopt},
        {"only another base", {{"parport0", "888\t1912\n"}}, std::nullopt},
        {"632 as parport1", {{"parport0", "888\t1912\n"}, {"parport1", "632\t1656\n"}}, 1},
        {"two-digit port number", {{"parport12", "632\t-1\n"}}, 12},
        {"kernel's own entries skipped",
         {{"default", "632\n"}, {"parportx", "632\n"}},
         std::nullopt},
        {"hex is not decimal", {{"parport0", "0x278\n"}}, std::nullopt},
        {"unreadable base-addr", {{"parport1", ""}}, std::nullopt},
        {"unreadable beside the right one", {{"parport0", ""}, {"parport1", "632\n"}}, 1},
    };
    for (const auto& row : cases) {
        // A new tree for each row, as addPort only adds; the first row adds nothing, so the
        // parport folder itself does not exist.
        PortTree proc;
        for (const auto& [name, baseAddr] : row.ports) proc.addPort(name, baseAddr);
        EXPECT_EQ(pc::findParport((proc.root() / "proc").string(), base278), row.expected) << row.what;
    }
}

TEST_F(PpdevTest, EachRegisterAccessIsOneIoctlWithTheRawValue) {
    // Any descriptor will do for the calls, since fakeIoctl ignores it; a real one is needed to
    // see it closed at the end.
    const int fd = ::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    {
        // The port takes over fd. The block ends its life, and its destructor then has to release
        // the port and close fd.
        pc::PpdevPort port(pc::UniqueFd(fd), fakeIoctl);
        port.writeData(0xBC);
        port.writeControl(0x0B);
        statusLines = 0x5F;  // bit 5 and the inverted Busy line go through unchanged
        EXPECT_EQ(port.readStatus(), 0x5F);
        port.writeControl(0x04);
        port.writeData(0x00);
        // Five calls for five accesses: neither the constructor nor an access adds one of its own.
        // The sixth, PPRELEASE, comes when the block ends.
        ASSERT_EQ(calls.size(), 5u);
    }
    const std::vector<std::pair<unsigned long, int>> expected = {
        {PPWDATA, 0xBC},    {PPWCONTROL, 0x0B}, {PPRSTATUS, 0x5F},
        {PPWCONTROL, 0x04}, {PPWDATA, 0x00},    {PPRELEASE, -1}};
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(calls[i].request, expected[i].first) << "call " << i;
        EXPECT_EQ(calls[i].value, expected[i].second) << "call " << i;
    }
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the device stays open after the port is gone";
}

TEST_F(PpdevTest, AFoundPortIsClaimedExclusively) {
    tree.addPort("parport1", "632\t1656\n");
    tree.addDevice("parport1");
    const pc::CameraPort opened = pc::openCameraPort(fakeSystem(), atBase278);
    ASSERT_NE(opened.port, nullptr);
    EXPECT_TRUE(opened.found);
    EXPECT_TRUE(opened.problem.empty());
    // ppdev accepts PPEXCL only before the port is first claimed, so the order matters. Nothing
    // else is sent, which means that opening writes no register.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].request, PPEXCL);
    EXPECT_EQ(calls[1].request, PPCLAIM);
}

TEST_F(PpdevTest, NoPortAtTheBaseMeansNothingIsOpened) {
    tree.addPort("parport0", "888\t1912\n");
    tree.addDevice("parport0");
    const pc::CameraPort opened = pc::openCameraPort(fakeSystem(), atBase278);
    EXPECT_EQ(opened.port, nullptr);
    // found false with an empty problem means there is nothing to open; a port that is there but
    // fails gives found true and a text.
    EXPECT_FALSE(opened.found);
    EXPECT_TRUE(opened.problem.empty());
    EXPECT_TRUE(calls.empty());
}

TEST_F(PpdevTest, APortThatCannotBeUsedNamesTheFix) {
    struct Case {
        const char* what;
        bool deviceExists;
        unsigned long failingRequest;
        int failingErrno;
        const char* cause;
    };
    const Case cases[] = {
        {"claim refused", true, PPCLAIM, ENXIO, "could not be claimed: No such device or address"},
        {"exclusive access refused", true, PPEXCL, EBUSY, "could not be claimed"},
        {"no device file", false, 0, 0, "could not be opened: No such file or directory"},
    };
    for (const auto& row : cases) {
        PortTree dev;
        dev.addPort("parport1", "632\t1656\n");
        if (row.deviceExists) dev.addDevice("parport1");
        calls.clear();
        // These settings outlive a row: the zeros of the last row switch the EBUSY of the one
        // before off again, leaving the missing file as the sole cause.
        failingRequest = row.failingRequest;
        failingErrno = row.failingErrno;
        const pc::CameraPort opened =
            pc::openCameraPort(dev.system(fakeIoctl), atBase278);
        EXPECT_EQ(opened.port, nullptr) << row.what;
        EXPECT_TRUE(opened.found) << row.what;
        const std::string& text = opened.problem;
        EXPECT_NE(text.find((dev.root() / "dev/parport1").string()), std::string::npos) << text;
        EXPECT_NE(text.find(row.cause), std::string::npos) << text;
        EXPECT_NE(text.find("group lp"), std::string::npos) << text;
        EXPECT_NE(text.find("sudo usermod -aG lp $USER"), std::string::npos) << text;
        EXPECT_NE(text.find("sudo modprobe ppdev"), std::string::npos) << text;
    }
}

}  // namespace

namespace {

// text must be a form that parsePortName accepts. namedBy is set by hand, as the text alone does
// not tell where it came from.
pc::PortName named(const char* text, const char* namedBy) {
    auto name = pc::parsePortName(text);
    name->namedBy = namedBy;
    return *name;
}

TEST_F(PpdevTest, ANamedPortIsTakenByItsBaseNumberOrDevice) {
    struct Case {
        const char* name;
        const char* device;  // under the tree's dev
        const char* line;    // what the start line says after the device
    };
    const Case cases[] = {
        {"0xdc00", "parport1", ", I/O base 0xdc00"},
        {"1", "parport1", ", I/O base 0xdc00"},
        {"parport0", "parport0", ", I/O base 0x378"},
    };
    // The number and the base of a port are separate keys: 1 and 0xdc00 (56320) both lead to
    // parport1.
    tree.addPort("parport0", "888\t1912\n");
    tree.addPort("parport1", "56320\t56328\n");
    tree.addDevice("parport0");
    tree.addDevice("parport1");
    for (const auto& row : cases) {
        // Besides the calls of the last row this drops the PPRELEASE logged when its choice was
        // destroyed, so the count of two below is this row's own.
        calls.clear();
        const pc::CameraChoice choice = pc::chooseCamera(fakeSystem(), named(row.name, "--port"));
        const std::string device = (tree.root() / "dev" / row.device).string();
        ASSERT_NE(choice.camera.port, nullptr) << row.name << ": " << choice.said;
        EXPECT_EQ(choice.refusal, 0) << row.name;
        EXPECT_EQ(choice.said, "the camera on " + device + row.line + "\n") << row.name;
        ASSERT_EQ(calls.size(), 2u) << row.name;
        EXPECT_EQ(calls[1].request, PPCLAIM) << row.name;
    }
    // A device named by its path is opened as named, with its base when the kernel lists it.
    const std::string path = (tree.root() / "dev/parport1").string();
    // Tested outside the table because the path is known only once the tree exists.
    const pc::CameraChoice byPath = pc::chooseCamera(fakeSystem(), named(path.c_str(), "--port"));
    EXPECT_EQ(byPath.said, "the camera on " + path + ", I/O base 0xdc00\n");
}

// Text with @dev@ standing for the tree's device folder.
TEST_F(PpdevTest, ANamedPortThatIsNotThereIsRefusedWithTheFix) {
    struct Case {
        const char* what;
        bool anyPort;
        const char* name;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"another base", true, "0x278",
         {"BITCAM_PORT=0x278: the kernel lists no parallel port 0x278.\n"
          "It lists @dev@/parport0 at 0x378: name one of them",
          "bitcam ports"}},
        {"another number", true, "3", {"no parallel port parport3", "It lists @dev@/parport0"}},
        {"no port at all", false, "0x378",
         {"no parallel port 0x378, and no other either", "sudo modprobe parport_pc",
          "bitcam ports"}},
        {"a device that is not there", true, "/nowhere/parport7",
         {"The camera port /nowhere/parport7 could not be opened: No such file or directory",
          "sudo modprobe ppdev"}},
    };
    for (const auto& row : cases) {
        // No row lays a device file: the refusals come from the kernel's list or, for
        // /nowhere/parport7, from a path outside the tree.
        PortTree machine;
        if (row.anyPort) machine.addPort("parport0", "888\t1912\n");
        const std::string namedBy = std::string("BITCAM_PORT=") + row.name;
        const pc::CameraChoice choice =
            pc::chooseCamera(machine.system(fakeIoctl), named(row.name, namedBy.c_str()));
        EXPECT_EQ(choice.camera.port, nullptr) << row.what;
        // Refusal 1 sets this apart from the simulated camera, which also has no port but gives
        // refusal 0.
        EXPECT_EQ(choice.refusal, 1) << row.what;
        for (const std::string& part : row.said) {
            EXPECT_NE(choice.said.find(machine.inTree(part)), std::string::npos)
                << row.what << ": " << choice.said;
        }
    }
}

TEST_F(PpdevTest, TheSimulatedCameraSaysWhy) {
    struct Case {
        const char* what;
        bool anyPort;
        // A whole name rather than a text, so that a row can hold the built-in base with its empty
        // namedBy.
        pc::PortName name;
        const char* said;
    };
    const Case cases[] = {
        {"asked for", true, named("simulated", "--port simulated"),
         "the simulated camera, as --port simulated asks\n"},
        {"nothing at the built-in base", true, atBase278,
         "the simulated camera: no parallel port at 0x278; the kernel lists @dev@/parport0 at "
         "0x378 (choose one with --port or BITCAM_PORT, see: bitcam ports)\n"},
        {"no port at all", false, atBase278,
         "the simulated camera: the kernel lists no parallel port (see: bitcam ports)\n"},
    };
    for (const auto& row : cases) {
        PortTree machine;
        if (row.anyPort) {
            // A port at 0x378 with its device file is laid on purpose: the last check shows that
            // it is left alone even so.
            machine.addPort("parport0", "888\t1912\n");
            machine.addDevice("parport0");
        }
        calls.clear();
        const pc::CameraChoice choice = pc::chooseCamera(machine.system(fakeIoctl), row.name);
        EXPECT_EQ(choice.camera.port, nullptr) << row.what;
        EXPECT_EQ(choice.refusal, 0) << row.what;
        EXPECT_EQ(choice.said, machine.inTree(row.said)) << row.what;
        EXPECT_TRUE(calls.empty()) << row.what << ": the port was touched";
    }
}

}  // namespace
