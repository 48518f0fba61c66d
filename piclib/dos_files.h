// The DOS file system on the host: DOS names become host paths, host errors become DOS codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "piclib/folder_index.h"
#include "piclib/unique_fd.h"

namespace pc {

enum class FileOp { open, create, read, write, close };

// The host's side of the last file operation that failed, or read short: the DOS code it gave,
// the host path and what the system said. A run-time error with that code is explained by it.
struct HostFailure {
    int code = 0;  // 0 while nothing failed
    std::string hostPath;
    std::string reason;  // in English; one of the layer's own is marked for translation
    int hostError = 0;   // the errno it stands for
    std::vector<std::string> reasonParts;  // what the reason's "%s" stand for, in order
};

// A line that the file layer tells the user beside a store: a message in English, marked for
// translation, with a "%s" for each of its parts, which fill them in order.
struct ToldLine {
    const char* message;
    std::vector<std::string> parts;
};

// The line in words: message (the English one or its translation) with the parts in place of
// its "%s" marks.
std::string inWords(const char* message, const std::vector<std::string>& parts);

struct FileSystem {
    std::string workDir = ".";  // the current directory that "..\bilder\" is relative to
    // Injected fault: returns the DOS code an operation on this host path fails with, or 0. It
    // fails as the host error that the code stands for would (5 as EACCES, 101 as ENOSPC).
    // The backup of a file is taken as a create of the backup's name. A fault at the close
    // comes before the cut of an earlier file's tail, which it leaves undone, as a cut that
    // fails would.
    std::function<int(const std::string& hostPath, FileOp op)> fault;
    HostFailure lastFailure;
    // Where the layer tells the user what it did beside a store: standard error on the host.
    std::function<void(const ToldLine& line)> tell;
};

// What the file layer remembers during one machine's run.
struct NameCache {
    DirectoryIndex directory;
    // The folders of the names by work directory and DOS folder: "..\bilder\" is looked up
    // for the first file and kept while it is there.
    std::unordered_map<std::string, std::string> foundFolders;
    const std::pair<const std::string, std::string>* lastFolder = nullptr;  // the last one asked
    // The path that the last folder asked for led to where it is no folder (yet): kept for
    // that answer alone, so the folder is looked up again for the next name.
    std::string missingFolder;
    bool backupPlaceTold = false;  // the first backup of a run says where the backups lie
    // Whether the last create made a new file rather than replace one: the next create of a
    // name that the folder's index knows in no other case then tries a new file first.
    bool lastCreateWasNew = false;
};

// An open file owns its descriptor: a program stopped in the middle of a write leaves it closed.
struct DosFile {
    UniqueFd fd;
    std::string hostPath;
    // The backup that its create made of the earlier file, while the new one is written: where
    // the disk has no room for both, the backup gives its room back.
    std::string backupPath;
    // A create that writes over an earlier file of the name, rather than empty it first, keeps
    // the earlier file's length until the bytes beyond the new ones are cut off: at the close,
    // at any call but a write before it, or at a write that fails.
    std::uint64_t earlierBytes = 0;
    std::uint64_t writtenBytes = 0;  // since the open or the create
};

// What becomes of the file that a create replaces.
enum class Earlier {
    replaced,  // written over, as a DOS create does
    kept,      // kept as the numbered backup "NAME.~N~" beside it, where the folder allows
};

// Each returns 0 or the DOS error code. Names are code page 437 with '\' as the separator;
// an existing file is found whatever the letter case of its name.
// A file that is to be written is never reached through a symbolic link in the last part of its
// name: such an open or create fails with access denied (5), and the link's target is untouched.
// Only regular files are read or written: a device, a named pipe or a socket under the name, or
// a link to one, fails with access denied (5) as well.
int dosOpenExisting(std::string_view dosName, DosFile& file);  // read and write access
int dosOpenToWrite(std::string_view dosName, DosFile& file);   // the same, for a file to write
// Creates the file, or replaces the regular file there. A file that another program makes in
// the meantime is found and replaced in turn, never written over unseen. A file with other
// names (hard links) is replaced by a new one, so the other names keep their bytes. A file of
// one name is written over from its start, and what it held beyond the new bytes is cut off at
// the close: the file is then, and through every call before, the file of the new bytes alone.
int dosCreate(std::string_view dosName, DosFile& file, Earlier earlier = Earlier::replaced);
int dosRead(DosFile& file, std::uint8_t* bytes, std::size_t count, std::size_t& bytesDone);
int dosWrite(DosFile& file, const std::uint8_t* bytes, std::size_t count, std::size_t& bytesDone);
// Bytes that go into a file one after the other.
struct WritePart {
    const std::uint8_t* bytes;
    std::size_t count;
};
// The parts in turn, as one dosWrite each would write them, with as few system calls as the
// system takes: a part that fails leaves the parts before it written, with the same code.
int dosWriteParts(DosFile& file, std::span<const WritePart> parts, std::size_t& bytesDone);
// The handle is given back even where the close fails; a cut of an earlier file's tail that
// fails is a failed close (101) with the host's reason.
int dosClose(DosFile& file);
int dosFileSize(DosFile& file, std::uint32_t& sizeBytes);

// The host path that a DOS name stands for, found case-insensitively where the file exists.
std::string hostPathOf(const FileSystem& files, std::string_view dosName);
// The host path that an open tries first for a DOS name: its folder's, and the name as typed,
// without a look at the folder.
std::string hostPathAsTyped(const FileSystem& files, std::string_view dosName);

}  // namespace pc
