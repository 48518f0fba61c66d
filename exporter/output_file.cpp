// Temporary output files: created beside their place, renamed when whole, removed on a break.
#include "exporter/detail/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "exporter/detail/host_files.h"
#include "exporter/export.h"
#include "piclib/host/deadly_signals.h"
#include "piclib/host/messages.h"
#include "piclib/unique_fd.h"

namespace {

// The temporary file being written, for the signal handler; empty when there is none.
char pendingPath[4096];

void rememberPending(const std::string& path) {
    if (path.empty() || path.size() >= sizeof pendingPath) return;
    pendingPath[0] = '\0';
    std::memcpy(pendingPath + 1, path.data() + 1, path.size());  // with the terminating NUL
    pendingPath[0] = path[0];  // last: the handler sees a whole path or none
}

void forgetPending() {
    pendingPath[0] = '\0';
}

void removePending() {
    if (pendingPath[0] != '\0') ::unlink(pendingPath);
}

// Holds back every signal while it lives, so that the handler never meets a step half done.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        ::sigprocmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

// A new temporary file, named to the handler before any signal can end the program: a signal
// that came between the two would leave the file behind.
int createPending(std::string& pattern) {
    const SignalsHeld held;
    const int fd = ::mkstemp(pattern.data());
    const int error = errno;
    if (fd >= 0) rememberPending(pattern);
    errno = error;
    return fd;
}

// Other programs see the file as any new file of the user's: mkstemp makes it private.
mode_t newFileMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~mask;
    }();
    return mode;
}

std::string hiddenTemporaryPattern(const std::string& path) {
    const std::filesystem::path target(path);
    std::string name = ".";  // appended, not prefixed: GCC 12 misreads a prefix at -O3
    name += target.filename().string();
    name += ".XXXXXX";
    return target.has_parent_path() ? (target.parent_path() / name).string() : name;
}

// Into the place without replacing what is there: the check and the move are one step where
// the file system can do that, else the check comes first.
int moveInto(const std::string& from, const std::string& to, bool replace) {
    if (replace) return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return errno;
    struct stat status {};
    if (::lstat(to.c_str(), &status) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

PendingOutput::~PendingOutput() {
    discard();
}

bool PendingOutput::open(const std::string& path, std::string& reason) {
    path_ = path;
    std::string pattern = hiddenTemporaryPattern(path);
    pc::UniqueFd fd(createPending(pattern));
    if (!fd.isValid()) {
        reason = reasonOf(errno);
        return false;
    }
    temporaryPath_ = pattern;
    ::fchmod(fd.get(), newFileMode());
    stream_ = ::fdopen(fd.get(), "wb");
    if (!stream_) {
        reason = reasonOf(errno);
        fd.reset();
        discard();
        return false;
    }
    static_cast<void>(fd.release());  // the stream closes it now
    return true;
}

bool PendingOutput::finish(bool replace, std::string& reason) {
    const bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    const int writeError = errno;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed) {
        reason = reasonOf(closed ? writeError : errno);
        discard();
        return false;
    }
    if (const int error = moveInto(temporaryPath_, path_, replace)) {
        reason = error == EEXIST ? pc::tr("exists already (--force replaces it)") : reasonOf(error);
        discard();
        return false;
    }
    temporaryPath_.clear();
    forgetPending();
    return true;
}

void PendingOutput::discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
    forgetPending();
}

void removePendingOutputOnSignals() {
    pc::beforeDeadlySignals(removePending, pc::Breaks::deadlyToo);
}
