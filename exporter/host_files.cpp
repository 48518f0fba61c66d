// Host file reads for the export: whole small files and counted prefixes, errors in words.
#include "exporter/detail/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "piclib/host/formatted.h"
#include "piclib/host/messages.h"
#include "piclib/unique_fd.h"

namespace {

// A pipe or device under a picture's name would block or never end; only files are read.
int openRegular(const std::string& path, struct stat& status) {
    // O_NONBLOCK matters before the check below: a plain open of a FIFO for reading would wait
    // here until some writer came.
    pc::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    // One int carries either the descriptor or the negated errno value, so callers test for a
    // negative result and turn the sign back for reasonOf.
    if (!fd.isValid()) return -errno;
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return S_ISDIR(status.st_mode) ? -EISDIR : -ENODEV;
    }
    // Gives the descriptor up to the caller; without release it would be closed on return.
    return fd.release();
}

// Reads up to count bytes; fewer only at the end of the file.
bool readUpTo(int fd, std::uint8_t* bytes, std::size_t count, std::size_t& got) {
    got = 0;
    // One read may bring less than asked for, so the loop goes on behind what it has. A signal
    // that interrupts a read counts as no progress, not as an error.
    while (got < count) {
        const ssize_t n = ::read(fd, bytes + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string reasonOf(int hostError) {
    switch (hostError) {
        case ENOENT:
            return pc::tr("file not found");
        case EACCES:
        case EPERM:
            return pc::tr("permission denied");
        case EISDIR:
            return pc::tr("is a folder");
        case ENODEV:
            return pc::tr("is no regular file");
        case ENOTDIR:
            return pc::tr("a part of the path is no folder");
        case ENOSPC:
        case EDQUOT:
            return pc::tr("no space left on the disk");
        case EFBIG:
            return pc::tr("larger than the limit for files allows (ulimit -f)");
        case EBADF:
            return pc::tr("not open for writing");
        case EROFS:
            return pc::tr("the disk is read-only");
        case EMFILE:
        case ENFILE:
            return pc::tr("too many open files");
        case ENAMETOOLONG:
            return pc::tr("name too long");
        default:
            return pc::formatted(pc::tr("system error %d (%s)"), hostError,
                                 std::strerror(hostError));
    }
}

// A file above limitBytes is no failure here: the result is true with bytes empty and sizeBytes
// above the limit, so the caller has to compare the two before using bytes.
bool readHostFile(const std::string& path, std::size_t limitBytes, std::vector<std::uint8_t>& bytes,
                  std::size_t& sizeBytes, std::string& reason) {
    struct stat status {};
    const pc::UniqueFd fd(openRegular(path, status));
    if (fd.get() < 0) {
        reason = reasonOf(-fd.get());
        return false;
    }
    sizeBytes = static_cast<std::size_t>(status.st_size);
    bytes.clear();
    if (sizeBytes > limitBytes) return true;
    bytes.resize(sizeBytes);
    std::size_t got = 0;
    if (!readUpTo(fd.get(), bytes.data(), sizeBytes, got)) {
        reason = reasonOf(errno);
        return false;
    }
    // A file that shrank since fstat gives fewer bytes than its size promised; both results then
    // follow what was read.
    bytes.resize(got);
    sizeBytes = got;
    return true;
}

// Returns 0 or a positive errno value. A file shorter than skipBytes + count still gives 0, so the
// caller must compare bytesRead with count, as FilmRun::complete does.
int readHostPrefix(const std::string& path, std::size_t skipBytes, std::uint8_t* bytes,
                   std::size_t count, std::size_t& bytesRead) {
    bytesRead = 0;
    struct stat status {};
    const pc::UniqueFd fd(openRegular(path, status));
    if (fd.get() < 0) return -fd.get();
    if (::lseek(fd.get(), static_cast<off_t>(skipBytes), SEEK_SET) < 0) return errno;
    return readUpTo(fd.get(), bytes, count, bytesRead) ? 0 : errno;
}
