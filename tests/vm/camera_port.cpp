// The simulated camera behind an emulated parallel port: a file that answers ppdev's ioctls.
//
// The emulator's parallel port passes every register access of its guest to a host device of
// type parallel, through ppdev's own ioctls. This process serves such a device as a FUSE file,
// with the simulated camera on its lines, so that a guest's capture runs against the camera
// model through a real kernel's port drivers. FUSE passes on an ioctl whose size its command
// encodes, as ppdev's all do.
//
// Usage: vm_camera_port MOUNT_DIR HELD_AT_MS
// Serves MOUNT_DIR/port with the scene held still as it stood at HELD_AT_MS; prints "ready" once
// the file can be opened and the wait before each read-out, and runs until it is sent SIGTERM
// or SIGINT.
#define FUSE_USE_VERSION 35
#include <fuse3/fuse_lowlevel.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "piclib/host/simulated_camera.h"
#include "piclib/machine.h"
#include "piclib/parallel_port.h"

namespace {

// The camera's time. The emulated port's bus is many times slower than a real one, and its
// accesses stall whenever the host is busy, so the camera runs on bus time instead: the
// microsecond of every access, which it counts itself, and the program's waits. Within a scan
// the accesses come back to back, so the only wait between two looks of the camera at its
// clock (it looks once as each scan starts) is the longest pause of the bus between them: the
// exposure between a preset and its read-out.
class PauseClock final : public pc::Clock {
public:
    void sleepUntilUs(std::uint64_t) override {}
    std::uint64_t nowUs() override {
        lastPauseUs_ = longestPauseUs_;
        waitedUs_ += longestPauseUs_;
        longestPauseUs_ = 0;
        return waitedUs_;
    }
    std::uint64_t lastPauseUs() const { return lastPauseUs_; }  // the wait found at the last look

    // Called at every access to the port.
    void access() {
        const auto now = std::chrono::steady_clock::now();
        const auto pauseUs =
            std::chrono::duration_cast<std::chrono::microseconds>(now - lastAccess_).count();
        longestPauseUs_ = std::max(longestPauseUs_, static_cast<std::uint64_t>(pauseUs));
        lastAccess_ = now;
    }

private:
    std::chrono::steady_clock::time_point lastAccess_ = std::chrono::steady_clock::now();
    std::uint64_t longestPauseUs_ = 0;
    std::uint64_t lastPauseUs_ = 0;
    std::uint64_t waitedUs_ = 0;
};

// The port's registers with the camera on its lines. The camera drives only the status lines;
// data lines turned to input float high, and the control register reads back what was written.
class CameraPort {
public:
    explicit CameraPort(std::uint64_t heldAtMs)
        : camera_(clock_, std::make_unique<pc::StudioScene>(heldAtMs)) {}

    // The ioctl's result: 0 or an errno. in and out hold the bytes the command encodes.
    int ioctl(unsigned command, const void* in, void* out) {
        switch (command) {
            case PPCLAIM:
            case PPRELEASE:
            case PPEXCL:
            case PPSETMODE:
            case PPNEGOT:
                return 0;
            case PPWDATA:
                busAccess();
                data_ = byteOf(in);
                camera_.writeData(data_);
                return 0;
            case PPRDATA:
                *static_cast<std::uint8_t*>(out) = dataReversed_ ? floatingData : data_;
                return 0;
            case PPWCONTROL:
                busAccess();
                control_ = byteOf(in);
                if (control_ == presetRowLatch) readingOut_ = false;
                camera_.writeControl(control_);
                return 0;
            case PPRCONTROL:
                *static_cast<std::uint8_t*>(out) = control_;
                return 0;
            case PPRSTATUS:
                busAccess();
                *static_cast<std::uint8_t*>(out) = camera_.readStatus();
                if (!readingOut_) tellExposure();
                return 0;
            case PPDATADIR: {
                int reversed = 0;
                std::memcpy(&reversed, in, sizeof reversed);
                dataReversed_ = reversed != 0;
                return 0;
            }
            case PPGETMODE: {
                const int mode = IEEE1284_MODE_COMPAT;
                std::memcpy(out, &mode, sizeof mode);
                return 0;
            }
            default:
                return ENOTTY;
        }
    }

    std::uint64_t accesses() const { return accesses_; }

private:
    static constexpr std::uint8_t floatingData = 0xFF;
    static constexpr std::uint8_t presetRowLatch = pc::parallelPort::controlLine::strobe |
                                                   pc::parallelPort::controlLine::autoFeed |
                                                   pc::parallelPort::controlLine::selectIn;
    static std::uint8_t byteOf(const void* in) { return *static_cast<const std::uint8_t*>(in); }
    void busAccess() {
        clock_.access();
        ++accesses_;
    }
    // The emulated machine ends a program's wait a little late, and later the busier the host
    // is: each read-out says how long the wait before it was, so that a picture taken elsewhere
    // can be given the same exposure.
    void tellExposure() {
        readingOut_ = true;
        std::printf("read-out after a wait of %llu us\n",
                    static_cast<unsigned long long>(clock_.lastPauseUs()));
        std::fflush(stdout);
    }

    PauseClock clock_;
    pc::SimulatedCamera camera_;
    std::uint8_t data_ = 0;
    std::uint8_t control_ = 0;
    bool dataReversed_ = false;
    bool readingOut_ = true;  // until a preset: what the port driver reads is no picture
    std::uint64_t accesses_ = 0;
};

// The file system: a root folder that holds one file, the port.
constexpr fuse_ino_t portInode = 2;
constexpr const char* portName = "port";

struct stat attributesOf(fuse_ino_t inode) {
    struct stat attributes {};
    attributes.st_ino = inode;
    attributes.st_uid = ::getuid();
    attributes.st_gid = ::getgid();
    if (inode == FUSE_ROOT_ID) {
        attributes.st_mode = S_IFDIR | 0700;
        attributes.st_nlink = 2;
    } else {
        attributes.st_mode = S_IFREG | 0600;
        attributes.st_nlink = 1;
    }
    return attributes;
}

CameraPort& portOf(fuse_req_t request) {
    return *static_cast<CameraPort*>(fuse_req_userdata(request));
}

void lookUp(fuse_req_t request, fuse_ino_t parent, const char* name) {
    if (parent != FUSE_ROOT_ID || std::strcmp(name, portName) != 0) {
        fuse_reply_err(request, ENOENT);
        return;
    }
    fuse_entry_param entry{};
    entry.ino = portInode;
    entry.attr = attributesOf(portInode);
    entry.attr_timeout = 3600;
    entry.entry_timeout = 3600;
    fuse_reply_entry(request, &entry);
}

void getAttributes(fuse_req_t request, fuse_ino_t inode, fuse_file_info*) {
    if (inode != FUSE_ROOT_ID && inode != portInode) {
        fuse_reply_err(request, ENOENT);
        return;
    }
    const struct stat attributes = attributesOf(inode);
    fuse_reply_attr(request, &attributes, 3600);
}

void openPort(fuse_req_t request, fuse_ino_t inode, fuse_file_info* file) {
    if (inode != portInode) {
        fuse_reply_err(request, EISDIR);
        return;
    }
    file->direct_io = 1;
    file->nonseekable = 1;
    fuse_reply_open(request, file);
}

void portIoctl(fuse_req_t request, fuse_ino_t, unsigned command, void*, fuse_file_info*, unsigned,
               const void* in, std::size_t, std::size_t outSize) {
    std::uint8_t out[sizeof(int)] = {};
    if (outSize > sizeof out) {
        fuse_reply_err(request, ENOTTY);
        return;
    }
    const int error = portOf(request).ioctl(command, in, out);
    if (error != 0) {
        fuse_reply_err(request, error);
        return;
    }
    fuse_reply_ioctl(request, 0, outSize > 0 ? out : nullptr, outSize);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MOUNT_DIR HELD_AT_MS\n", argv[0]);
        return 2;
    }
    CameraPort port(std::strtoull(argv[2], nullptr, 10));

    fuse_lowlevel_ops operations{};
    operations.lookup = lookUp;
    operations.getattr = getAttributes;
    operations.open = openPort;
    operations.ioctl = portIoctl;

    char* fuseArgv[] = {argv[0]};
    fuse_args arguments = FUSE_ARGS_INIT(1, fuseArgv);
    fuse_session* session = fuse_session_new(&arguments, &operations, sizeof operations, &port);
    if (session == nullptr) return 1;
    int status = 1;
    if (fuse_set_signal_handlers(session) == 0) {
        if (fuse_session_mount(session, argv[1]) == 0) {
            std::printf("ready\n");
            std::fflush(stdout);
            status = fuse_session_loop(session) == 0 ? 0 : 1;
            fuse_session_unmount(session);
        }
        fuse_remove_signal_handlers(session);
    }
    fuse_session_destroy(session);
    std::fprintf(stderr, "camera port: %llu register accesses served\n",
                 static_cast<unsigned long long>(port.accesses()));
    return status;
}
