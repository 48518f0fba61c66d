// Lowered process limits for the tests of full disks and exhausted descriptors, each given back
// at the end of its scope at the latest.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

namespace support {

// A lowered limit of open files: lower() leaves no descriptor free, restore() gives the old
// limit back, as does the end of the scope at the latest.
class OpenFileLimit {
public:
    OpenFileLimit() { getrlimit(RLIMIT_NOFILE, &saved_); }
    ~OpenFileLimit() { restore(); }
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;

    void lower() {
        if (lowered_) return;
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        rlimit limit = saved_;
        limit.rlim_cur = static_cast<rlim_t>(lowestFree);
        setrlimit(RLIMIT_NOFILE, &limit);
        lowered_ = true;
    }
    void restore() {
        if (lowered_) setrlimit(RLIMIT_NOFILE, &saved_);
        lowered_ = false;
    }

private:
    rlimit saved_{};
    bool lowered_ = false;
};

// The host's own full disk for the files written from lower() on: a write beyond the file size
// limit (by default 0, so every write) fails (EFBIG), and SIGXFSZ, which would end the process,
// is ignored meanwhile. restore() gives both back, as does the end of the scope at the latest.
class FileSizeLimit {
public:
    FileSizeLimit() { getrlimit(RLIMIT_FSIZE, &saved_); }
    ~FileSizeLimit() { restore(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    void lower(rlim_t bytes = 0) {
        if (lowered_) return;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &savedAction_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        lowered_ = true;
    }
    void restore() {
        if (!lowered_) return;
        setrlimit(RLIMIT_FSIZE, &saved_);
        sigaction(SIGXFSZ, &savedAction_, nullptr);
        lowered_ = false;
    }

private:
    rlimit saved_{};
    struct sigaction savedAction_ {};
    bool lowered_ = false;
};

}  // namespace support
