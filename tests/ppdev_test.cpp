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

namespace {

namespace fs = std::filesystem;

constexpr unsigned base278 = 0x278;

// A scratch directory that stands in for /proc and /dev.
class TempTree {
public:
    TempTree() {
        std::string pattern = (fs::temp_directory_path() / "ppdev_test.XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
    }
    ~TempTree() { fs::remove_all(root_); }
    const fs::path& root() const { return root_; }

    // One /proc/sys/dev/parport entry; an empty baseAddr leaves base-addr unreadable.
    void addPort(const std::string& name, const std::string& baseAddr) const {
        const fs::path dir = root_ / "sys/dev/parport" / name;
        fs::create_directories(dir);
        if (baseAddr.empty()) {
            fs::create_directory(dir / "base-addr");  // a directory cannot be read as a file
        } else {
            std::ofstream(dir / "base-addr") << baseAddr;
        }
    }
    void addDevice(const std::string& name) const { std::ofstream(root_ / name) << ""; }

private:
    fs::path root_;
};

struct Call {
    unsigned long request;
    int value;  // the byte the call carried, or -1 for a call without one
};

std::vector<Call> calls;
std::uint8_t statusLines = 0;
unsigned long failingRequest = 0;
int failingErrno = 0;

int fakeIoctl(int, unsigned long request, void* argument) {
    if (request == failingRequest) {
        errno = failingErrno;
        return -1;
    }
    if (request == PPRSTATUS) *static_cast<std::uint8_t*>(argument) = statusLines;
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
    pc::PortSystem fakeSystem() const {
        return {tree.root().string(), tree.root().string(), fakeIoctl};
    }
    TempTree tree;
};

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
        TempTree proc;
        for (const auto& [name, baseAddr] : row.ports) proc.addPort(name, baseAddr);
        EXPECT_EQ(pc::findParport(proc.root().string(), base278), row.expected) << row.what;
    }
}

TEST_F(PpdevTest, EachRegisterAccessIsOneIoctlWithTheRawValue) {
    const int fd = ::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    {
        pc::PpdevPort port(fd, fakeIoctl);
        port.writeData(0xBC);
        port.writeControl(0x0B);
        statusLines = 0x5F;  // bit 5 and the inverted Busy line go through unchanged
        EXPECT_EQ(port.readStatus(), 0x5F);
        port.writeControl(0x04);
        port.writeData(0x00);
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
    const pc::CameraPort opened = pc::openCameraPort(fakeSystem(), base278);
    ASSERT_NE(opened.port, nullptr);
    EXPECT_TRUE(opened.found);
    EXPECT_TRUE(opened.problem.empty());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].request, PPEXCL);
    EXPECT_EQ(calls[1].request, PPCLAIM);
}

TEST_F(PpdevTest, NoPortAtTheBaseMeansNothingIsOpened) {
    tree.addPort("parport0", "888\t1912\n");
    tree.addDevice("parport0");
    const pc::CameraPort opened = pc::openCameraPort(fakeSystem(), base278);
    EXPECT_EQ(opened.port, nullptr);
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
        TempTree dev;
        dev.addPort("parport1", "632\t1656\n");
        if (row.deviceExists) dev.addDevice("parport1");
        calls.clear();
        failingRequest = row.failingRequest;
        failingErrno = row.failingErrno;
        const pc::CameraPort opened =
            pc::openCameraPort({dev.root().string(), dev.root().string(), fakeIoctl}, base278);
        EXPECT_EQ(opened.port, nullptr) << row.what;
        EXPECT_TRUE(opened.found) << row.what;
        const std::string& text = opened.problem;
        EXPECT_NE(text.find((dev.root() / "parport1").string()), std::string::npos) << text;
        EXPECT_NE(text.find(row.cause), std::string::npos) << text;
        EXPECT_NE(text.find("group lp"), std::string::npos) << text;
        EXPECT_NE(text.find("sudo usermod -aG lp $USER"), std::string::npos) << text;
        EXPECT_NE(text.find("sudo modprobe ppdev"), std::string::npos) << text;
    }
}

}  // namespace
