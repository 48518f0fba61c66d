// DOS file calls on the host: names found as the DOS file system finds them, errors as DOS codes.
#include "piclib/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>

#include "piclib/codepage.h"
#include "piclib/machine.h"
#include "piclib/pc.h"
#include "piclib/translatable.h"

namespace pc {
namespace {

constexpr char dosSeparator = '\\';
constexpr mode_t newFileMode = 0666;  // narrowed by the user's umask

// A path is built in one piece: every open of a name builds one.
std::string joined(std::string_view dir, std::string_view name) {
    if (dir.empty()) return std::string(name);
    std::string path;
    path.reserve(dir.size() + 1 + name.size());
    path.append(dir).append(1, '/').append(name);
    return path;
}

// The folder a host path lies in, "." for a bare name.
std::string folderOfPath(const std::string& hostPath) {
    const auto slash = hostPath.rfind('/');
    return slash == std::string::npos ? "." : hostPath.substr(0, slash);
}

std::string lastPartOf(const std::string& hostPath) {
    return hostPath.substr(hostPath.rfind('/') + 1);  // npos + 1 is 0
}

NameCache& names() {
    return machine().state.names;
}

// A name this program made keeps the index of its folder true, without a look at the folder.
void noteMade(const std::string& hostPath) {
    noteMadeHere(names().directory, folderOfPath(hostPath), lastPartOf(hostPath));
}

std::string indexedDir(const std::string& dir) {
    return dir.empty() ? "." : dir;
}

// The first entry of dir (in byte order) that differs from a DOS name component in letter case
// only, else the name as built, for a file that is to be created.
std::string entryInOtherCase(const std::string& dir, std::string_view cp437Name) {
    std::string entry = otherCaseEntry(names().directory, indexedDir(dir), cp437Name);
    return entry.empty() ? utf8(cp437Name) : entry;
}

// The entry of dir that a DOS name component stands for: the name itself where it exists,
// else the one in another letter case.
std::string entryFor(const std::string& dir, std::string_view cp437Name) {
    std::string name = utf8(cp437Name);
    if (name == "." || name == "..") return name;
    struct stat status {};
    if (::lstat(((dir.empty() ? "." : dir) + '/' + name).c_str(), &status) == 0) return name;
    return entryInOtherCase(dir, cp437Name);
}

// The host holds no '/' and no NUL in a name. Such a name is no file there, and it must not
// reach another directory through a slash.
bool hostCanHold(std::string_view dosName) {
    return dosName.find('/') == std::string_view::npos &&
           dosName.find('\0') == std::string_view::npos;
}

bool parentIsDirectory(const std::string& hostPath) {
    const auto slash = hostPath.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : hostPath.substr(0, slash + 1);
    struct stat status {};
    return ::stat(parent.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

int dosCodeOf(int hostError, FileOp op, const std::string& hostPath) {
    switch (hostError) {
        case ENOENT:
            return parentIsDirectory(hostPath) ? errorCode::fileNotFound : errorCode::pathNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return errorCode::pathNotFound;
        case EMFILE:
        case ENFILE:
            return errorCode::tooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            return errorCode::accessDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return errorCode::shortWrite;
        default:
            break;
    }
    switch (op) {
        case FileOp::read:
            return errorCode::shortRead;
        case FileOp::write:
        case FileOp::close:
            return errorCode::shortWrite;
        default:
            return errorCode::accessDenied;
    }
}

// Remembers what the host said of a failed operation, and gives the DOS code on.
int failed(int code, const std::string& hostPath, std::string reason, int hostError = 0) {
    machine().files->lastFailure = {code, hostPath, std::move(reason), hostError, {}};
    return code;
}

int hostFailure(int hostError, FileOp op, const std::string& hostPath) {
    return failed(dosCodeOf(hostError, op, hostPath), hostPath, std::strerror(hostError),
                  hostError);
}

// The host error that an injected DOS code stands for.
int hostErrorOf(int code) {
    switch (code) {
        case errorCode::fileNotFound:
        case errorCode::pathNotFound:
            return ENOENT;
        case errorCode::tooManyOpenFiles:
            return EMFILE;
        case errorCode::accessDenied:
            return EACCES;
        case errorCode::shortWrite:
            return ENOSPC;
        default:
            return EIO;
    }
}

int injectedFault(const std::string& hostPath, FileOp op) {
    const FileSystem& files = *machine().files;
    const int code = files.fault ? files.fault(hostPath, op) : 0;
    if (code == 0) return 0;
    const int hostError = hostErrorOf(code);
    return failed(code, hostPath, std::strerror(hostError), hostError);
}

bool isLink(const std::string& hostPath) {
    struct stat status {};
    return ::lstat(hostPath.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// A file is written only under its own name: a symbolic link in its place, planted to reach a
// file outside the picture directory, is refused as a file that may not be written. Links in
// the folders above it (a picture directory on another disk) are followed as ever.
constexpr int writeFlags = O_RDWR | O_NOFOLLOW;
constexpr int newFileFlags = writeFlags | O_CREAT | O_EXCL;
// What is not a regular file is refused once it is open, before a byte goes either way; its
// open neither waits (a serial line without carrier) nor makes a terminal the program's own.
constexpr int deviceSafeFlags = O_NONBLOCK | O_NOCTTY;

// Not a DOS code: the name that a create was to take is taken, by another program in the
// meantime. It never leaves this file.
constexpr int nameTaken = -1;
// Not a DOS code either: an open found nothing under the name. Whether that is a missing file
// (2) or a missing folder (3) takes a look at the folder, made only where the code is reported:
// a create that follows finds out by itself.
constexpr int nameMissing = -2;

int reported(int code, FileOp op, const std::string& hostPath) {
    return code == nameMissing ? hostFailure(ENOENT, op, hostPath) : code;
}

// Opens the host path; an existing file's look tells its kind and, where asked, its links and
// size. A file made by this open is a new regular file and needs no look.
int openAt(DosFile& file, FileOp op, int flags, struct stat* found = nullptr) {
    if (const int code = injectedFault(file.hostPath, op)) return code;
    int fd = -1;
    do {
        fd = ::open(file.hostPath.c_str(), flags | deviceSafeFlags | O_CLOEXEC, newFileMode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EEXIST && (flags & O_EXCL)) return nameTaken;
    if (fd < 0 && errno == ENOENT && !(flags & O_CREAT)) return nameMissing;
    if (fd < 0 && errno == ELOOP && (flags & O_NOFOLLOW) && isLink(file.hostPath)) {
        return failed(errorCode::accessDenied, file.hostPath,
                      trLater("Is a symbolic link, which is never written through"));
    }
    if (fd < 0) return hostFailure(errno, op, file.hostPath);
    UniqueFd opened(fd);
    if (!(flags & O_EXCL)) {
        struct stat status {};
        if (::fstat(fd, &status) != 0) return hostFailure(errno, op, file.hostPath);
        // A device, a named pipe or a socket under a picture's name is no picture: a pipe
        // opened for reading and writing would wait for itself forever, and a device would
        // swallow a picture or hand out endless bytes.
        if (!S_ISREG(status.st_mode)) {
            return failed(errorCode::accessDenied, file.hostPath,
                          trLater("Is a device, a pipe or a socket, no regular file"));
        }
        if (found) *found = status;
    }
    file.fd = std::move(opened);
    return 0;
}

// Whether a key of the found folders is the one of the work directory and the DOS folder.
bool folderKeyIs(const std::string& key, const std::string& workDir, std::string_view dosFolder) {
    return key.size() == workDir.size() + 1 + dosFolder.size() && key.starts_with(workDir) &&
           key[workDir.size()] == '\n' && key.ends_with(dosFolder);
}

// The host folder of a DOS folder, from the folders found before where it is one of them.
const std::string& folderOf(const FileSystem& files, std::string_view dosFolder) {
    NameCache& cache = names();
    // Every file of a run lies in the same folder: its key is compared, not built anew.
    if (cache.lastFolder && folderKeyIs(cache.lastFolder->first, files.workDir, dosFolder)) {
        return cache.lastFolder->second;
    }
    auto& foundFolders = cache.foundFolders;
    const std::string key = files.workDir + '\n' + std::string(dosFolder);
    if (const auto found = foundFolders.find(key); found != foundFolders.end()) {
        cache.lastFolder = &*found;
        return found->second;
    }
    std::string path = files.workDir == "." ? std::string() : files.workDir;
    std::size_t start = 0;
    while (start < dosFolder.size()) {
        const auto end = dosFolder.find(dosSeparator, start);
        if (end > start) path = joined(path, entryFor(path, dosFolder.substr(start, end - start)));
        start = end + 1;
    }
    struct stat status {};
    if (::stat(path.empty() ? "." : path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        cache.lastFolder = &*foundFolders.emplace(key, std::move(path)).first;
        return cache.lastFolder->second;
    }
    cache.missingFolder = std::move(path);
    return cache.missingFolder;
}

// A name's folder part up to and with its last separator, and the file's name behind it.
std::pair<std::string_view, std::string_view> splitName(std::string_view dosName) {
    const auto slash = dosName.rfind(dosSeparator);
    if (slash == std::string_view::npos) return {{}, dosName};
    return {dosName.substr(0, slash + 1), dosName.substr(slash + 1)};
}

// A file handle that is opened or created anew holds nothing of its last file.
void startAfresh(DosFile& file) {
    file.fd.reset();
    file.earlierBytes = 0;
    file.writtenBytes = 0;
}

// An existing file is first opened under its name as typed, which needs no look at the folder;
// only when that finds nothing is the folder searched for the name in another letter case.
// Where there is no such file, file.hostPath is where a new one goes.
int openHost(std::string_view dosName, DosFile& file, FileOp op, int flags,
             struct stat* found = nullptr) {
    startAfresh(file);
    const FileSystem& files = *machine().files;
    if (!hostCanHold(dosName)) {
        file.hostPath.clear();
        return failed(errorCode::pathNotFound, hostPathAsTyped(files, dosName),
                      trLater("No file name on Linux holds a slash or a NUL byte"));
    }
    // A file replaced under the name it has leaves its folder as it was: no look at the folder
    // before, nothing to note after.
    file.hostPath = hostPathAsTyped(files, dosName);
    const int code = openAt(file, op, flags, found);
    if (code != nameMissing) return code;
    // The open as typed found nothing under the name itself.
    const auto [folder, name] = splitName(dosName);
    const std::string dir = folderOf(files, folder);
    std::string inOtherCase =
        name.empty() ? hostPathOf(files, dosName) : joined(dir, entryInOtherCase(dir, name));
    if (inOtherCase == file.hostPath) return code;
    file.hostPath = std::move(inOtherCase);
    return openAt(file, op, flags, found);
}

// Repeats a transfer until all bytes went through or it moved none; an interrupted call is
// repeated, and a partial one goes on from where it stopped.
template <typename Transfer>
int transferAll(DosFile& file, FileOp op, std::size_t count, std::size_t& bytesDone,
                Transfer transfer) {
    bytesDone = 0;
    if (const int code = injectedFault(file.hostPath, op)) return code;
    while (bytesDone < count) {
        const ssize_t moved = transfer(bytesDone);
        if (moved < 0 && errno == EINTR) continue;
        if (moved < 0) return hostFailure(errno, op, file.hostPath);
        if (moved == 0) break;
        bytesDone += static_cast<std::size_t>(moved);
    }
    return 0;
}

// A read or a write that moved fewer bytes than asked: the reason with its counts as parts.
int failedShort(int code, const std::string& hostPath, const char* reason, std::size_t bytesDone,
                std::size_t count) {
    machine().files->lastFailure = {
        code, hostPath, reason, 0, {std::to_string(bytesDone), std::to_string(count)}};
    return code;
}

// Cuts off, once, what an earlier file written over in place held beyond the bytes written
// since: 0, or the host's error.
int hostErrorOfCut(DosFile& file) {
    if (file.earlierBytes <= file.writtenBytes) return 0;
    file.earlierBytes = 0;
    while (::ftruncate(file.fd.get(), static_cast<off_t>(file.writtenBytes)) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// The file as a program sees it holds the bytes written alone: a cut that fails leaves more,
// as a write that fails would leave less.
int cutEarlierTail(DosFile& file) {
    const int hostError = hostErrorOfCut(file);
    return hostError == 0 ? 0
                          : failed(errorCode::shortWrite, file.hostPath, std::strerror(hostError),
                                   hostError);
}

// The number above the highest backup that lies beside the file: "NAME.~7~" gives 8, and the
// largest number there is gives 0, for none. The folder's index knows them, so a run that
// replaces a whole earlier run reads its folder once, not once a picture.
std::uint64_t nextBackupNumber(const std::string& hostPath) {
    return highestBackupOf(names().directory, folderOfPath(hostPath), lastPartOf(hostPath)) + 1;
}

void tell(const ToldLine& line) {
    if (const auto& tellUser = machine().files->tell) tellUser(line);
}

std::string shown(const std::string& hostPath) {
    return std::filesystem::path(hostPath).lexically_normal().string();
}

ToldLine notKept(const std::string& hostPath, const std::string& reason) {
    return {trLater("the earlier picture %s could not be kept, only replaced: %s"),
            {shown(hostPath), reason}};
}

// Once a run, with its first backup that stays.
void tellWhereBackupsLie(const std::string& backupPath) {
    bool& told = names().backupPlaceTold;
    if (told) return;
    told = true;
    tell({trLater("earlier pictures are kept beside the new ones as NAME.~N~, the first as %s"),
          {shown(backupPath)}});
}

enum class Keeping { kept, gone, notKept };

// Moves the earlier file to the next free backup name, taken atomically: a name that another
// program takes first is passed over. Moving needs no room on the disk and keeps the earlier
// file whole whoever still writes it. Where it cannot be moved, whyNot says why.
Keeping moveToBackup(DosFile& file, ToldLine& whyNot) {
    for (std::uint64_t number = nextBackupNumber(file.hostPath);; ++number) {
        if (number == 0) {
            whyNot = {trLater("the earlier picture %s could not be kept, only replaced: no backup "
                              "number is left above %s"),
                      {shown(file.hostPath),
                       lastPartOf(file.hostPath) + ".~" +
                           std::to_string(std::numeric_limits<std::uint64_t>::max()) + "~"}};
            return Keeping::notKept;
        }
        std::string backup = file.hostPath + ".~" + std::to_string(number) + '~';
        if (injectedFault(backup, FileOp::create) != 0) {
            whyNot = notKept(file.hostPath, machine().files->lastFailure.reason);
            return Keeping::notKept;
        }
        if (::renameat2(AT_FDCWD, file.hostPath.c_str(), AT_FDCWD, backup.c_str(),
                        RENAME_NOREPLACE) == 0) {
            noteMade(backup);
            file.backupPath = std::move(backup);
            return Keeping::kept;
        }
        if (errno == EEXIST) continue;
        if (errno == ENOENT) return Keeping::gone;  // moved away by another program
        whyNot = notKept(file.hostPath, std::strerror(errno));
        return Keeping::notKept;
    }
}

// Where the disk has no room for the new file beside the backup just made of the earlier one,
// the backup gives its room back: the store goes on as it would without backups, and the user
// is told that the earlier picture could not be kept.
bool giveRoomBack(DosFile& file) {
    const HostFailure& failure = machine().files->lastFailure;
    if (file.backupPath.empty() || (failure.hostError != ENOSPC && failure.hostError != EDQUOT))
        return false;
    if (::unlink(file.backupPath.c_str()) != 0) return false;
    tell(notKept(file.hostPath, failure.reason));
    file.backupPath.clear();
    return true;
}

int createNew(DosFile& file) {
    int code = openAt(file, FileOp::create, newFileFlags);
    if (code != 0 && code != nameTaken && giveRoomBack(file))
        code = openAt(file, FileOp::create, newFileFlags);
    if (code == 0) noteMade(file.hostPath);
    return code;
}

// Not a DOS code: a create that was not made at once.
constexpr int notTried = -3;

// A run whose creates make new files makes the next one at once where the folder's index knows
// its name in no other letter case: the create is then the new file's only call. A name that is
// taken after all is looked at as any create's.
int createAtOnce(std::string_view dosName, DosFile& file) {
    if (!names().lastCreateWasNew || !hostCanHold(dosName)) return notTried;
    const auto [folder, name] = splitName(dosName);
    if (name.empty()) return notTried;
    const std::string& dir = folderOf(*machine().files, folder);
    if (!knownInNoOtherCase(names().directory, indexedDir(dir), name)) return notTried;
    startAfresh(file);
    file.hostPath = joined(dir, utf8(name));
    return createNew(file);
}

// A file with other names is replaced by a new one, so they keep their bytes; only where the
// folder takes no new file is it written in place, as a file of one name is. The new bytes go
// over the earlier ones: emptying the file first would free every page of it only to take them
// again, and a rerun's outputs are as long as the earlier ones.
int replaceWithoutBackup(DosFile& file, const struct stat& earlierFile) {
    if (earlierFile.st_nlink > 1 && ::unlink(file.hostPath.c_str()) == 0) {
        file.fd.reset();
        return createNew(file);
    }
    file.earlierBytes = static_cast<std::uint64_t>(earlierFile.st_size);
    return 0;
}

// The earlier file is open; it is kept as a backup where it may be, and replaced.
int replaceEarlier(DosFile& file, Earlier earlier, const struct stat& earlierFile) {
    if (earlier == Earlier::kept) {
        ToldLine whyNot{};
        switch (moveToBackup(file, whyNot)) {
            case Keeping::kept:
                file.fd.reset();
                return createNew(file);
            case Keeping::gone:
                file.fd.reset();
                return nameTaken;
            case Keeping::notKept:
                tell(whyNot);
                break;
        }
    }
    return replaceWithoutBackup(file, earlierFile);
}

// Where a gathered write goes on: the part and the bytes of it already written.
struct WriteCursor {
    std::size_t part = 0;
    std::size_t offset = 0;

    void passWritten(std::span<const WritePart> parts, std::size_t end, std::size_t moved) {
        for (;;) {
            while (part < end && offset == parts[part].count) {
                ++part;
                offset = 0;
            }
            if (moved == 0 || part == end) return;
            const std::size_t step = std::min(moved, parts[part].count - offset);
            offset += step;
            moved -= step;
        }
    }
};

// Writes the parts from the cursor up to end, several a call; a partial call goes on from where
// it stopped.
int writeGathered(DosFile& file, std::span<const WritePart> parts, std::size_t end, WriteCursor& at,
                  std::size_t& bytesDone) {
    constexpr std::size_t partsPerCall = 8;
    for (at.passWritten(parts, end, 0); at.part < end;) {
        iovec pieces[partsPerCall];
        int count = 0;
        for (std::size_t k = at.part; k < end && count < static_cast<int>(partsPerCall); ++k) {
            const std::size_t skip = k == at.part ? at.offset : 0;
            pieces[count++] = {const_cast<std::uint8_t*>(parts[k].bytes) + skip,
                               parts[k].count - skip};
        }
        const ssize_t moved = ::writev(file.fd.get(), pieces, count);
        if (moved < 0 && errno == EINTR) continue;
        if (moved < 0) return hostFailure(errno, FileOp::write, file.hostPath);
        if (moved == 0) {
            return failedShort(errorCode::shortWrite, file.hostPath,
                               trLater("Wrote only %s of %s bytes"), at.offset,
                               parts[at.part].count);
        }
        bytesDone += static_cast<std::size_t>(moved);
        at.passWritten(parts, end, static_cast<std::size_t>(moved));
    }
    return 0;
}

// The fault seam is asked once a part, as separate writes ask it, and the parts it lets through
// go out together. Where the disk is full, a backup made by the create gives its room back once,
// and the write goes on where it stopped, asking the seam again for the part it stopped in.
int writeParts(DosFile& file, std::span<const WritePart> parts, std::size_t& bytesDone) {
    bytesDone = 0;
    WriteCursor at;
    while (at.part < parts.size()) {
        std::size_t end = at.part;
        int code = 0;
        while (end < parts.size() && (code = injectedFault(file.hostPath, FileOp::write)) == 0) {
            ++end;
        }
        if (const int writeCode = writeGathered(file, parts, end, at, bytesDone)) code = writeCode;
        if (code != 0 && !giveRoomBack(file)) return code;
    }
    return 0;
}

}  // namespace

std::string inWords(const char* message, const std::vector<std::string>& parts) {
    std::string line;
    std::size_t part = 0;
    for (const char* c = message; *c != '\0'; ++c) {
        if (c[0] == '%' && c[1] == 's' && part < parts.size()) {
            line += parts[part++];
            ++c;
        } else {
            line += *c;
        }
    }
    return line;
}

std::string hostPathAsTyped(const FileSystem& files, std::string_view dosName) {
    const auto [folder, name] = splitName(dosName);
    return joined(folderOf(files, folder), utf8(name));
}

std::string hostPathOf(const FileSystem& files, std::string_view dosName) {
    if (!hostCanHold(dosName)) return {};
    const auto [folder, name] = splitName(dosName);
    const std::string dir = folderOf(files, folder);
    return name.empty() ? dir : joined(dir, entryFor(dir, name));
}

// Every existing file is opened for reading and writing, also where it is only read, so a
// file that may not be written cannot be opened at all. A file that is only read is reached
// through a link as well.
int dosOpenExisting(std::string_view dosName, DosFile& file) {
    return reported(openHost(dosName, file, FileOp::open, O_RDWR), FileOp::open, file.hostPath);
}

int dosOpenToWrite(std::string_view dosName, DosFile& file) {
    return reported(openHost(dosName, file, FileOp::open, writeFlags), FileOp::open, file.hostPath);
}

// A create never writes over a file it has not seen: a new file takes its name only where the
// name is free, and a file that another program makes first is an earlier file like any other.
int dosCreate(std::string_view dosName, DosFile& file, Earlier earlier) {
    file.backupPath.clear();
    if (const int code = createAtOnce(dosName, file); code != notTried && code != nameTaken) {
        return code;
    }
    for (;;) {
        struct stat earlierFile {};
        int code = openHost(dosName, file, FileOp::create, writeFlags, &earlierFile);
        if (code == nameMissing || code == errorCode::fileNotFound) {
            code = createNew(file);
            names().lastCreateWasNew = code == 0;
        } else if (code == 0) {
            names().lastCreateWasNew = false;
            code = replaceEarlier(file, earlier, earlierFile);
        }
        if (code != nameTaken) return code;
    }
}

// A short read is no error: bytesDone tells how much the file still held.
int dosRead(DosFile& file, std::uint8_t* bytes, std::size_t count, std::size_t& bytesDone) {
    bytesDone = 0;
    if (const int code = cutEarlierTail(file)) return code;
    const int code = transferAll(file, FileOp::read, count, bytesDone, [&](std::size_t done) {
        return ::read(file.fd.get(), bytes + done, count - done);
    });
    if (code == 0 && bytesDone < count) {
        failedShort(errorCode::shortRead, file.hostPath,
                    trLater("The file ends after %s of %s bytes"), bytesDone, count);
    }
    return code;
}

// What was written stays written; a write that puts fewer bytes than given fails.
int dosWrite(DosFile& file, const std::uint8_t* bytes, std::size_t count, std::size_t& bytesDone) {
    const WritePart whole[] = {{bytes, count}};
    return dosWriteParts(file, whole, bytesDone);
}

// A write that fails leaves the file as far as it was written, as it would have left an earlier
// file that had been emptied first; the write's failure is the one reported.
int dosWriteParts(DosFile& file, std::span<const WritePart> parts, std::size_t& bytesDone) {
    const int code = writeParts(file, parts, bytesDone);
    file.writtenBytes += bytesDone;
    if (code != 0) hostErrorOfCut(file);
    return code;
}

// The handle is given back even when the close fails. An interrupted close has still closed
// the file on Linux, so it is not repeated.
int dosClose(DosFile& file) {
    int code = injectedFault(file.hostPath, FileOp::close);
    if (code == 0) code = cutEarlierTail(file);
    const int result = ::close(file.fd.release());
    const int hostError = errno;
    if (code != 0) return code;
    if (result != 0 && hostError != EINTR)
        return hostFailure(hostError, FileOp::close, file.hostPath);
    if (!file.backupPath.empty()) tellWhereBackupsLie(std::exchange(file.backupPath, {}));
    return 0;
}

// DOS sizes are 32-bit; a larger host file reports the largest size DOS can hold.
int dosFileSize(DosFile& file, std::uint32_t& sizeBytes) {
    sizeBytes = 0;
    if (const int code = injectedFault(file.hostPath, FileOp::read)) return code;
    if (const int code = cutEarlierTail(file)) return code;
    struct stat status {};
    if (::fstat(file.fd.get(), &status) != 0)
        return hostFailure(errno, FileOp::read, file.hostPath);
    constexpr auto largest = std::numeric_limits<std::uint32_t>::max();
    sizeBytes = status.st_size > static_cast<off_t>(largest)
                    ? largest
                    : static_cast<std::uint32_t>(status.st_size);
    return 0;
}

}  // namespace pc
