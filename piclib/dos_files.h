// The DOS file system on the host: DOS names become host paths, host errors become DOS codes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "piclib/unique_fd.h"

namespace pc {

enum class FileOp { open, create, read, write, close };

// The host's side of the last file operation that failed, or read short: the DOS code it gave,
// the host path and what the system said. A run-time error with that code is explained by it.
struct HostFailure {
    int code = 0;  // 0 while nothing failed
    std::string hostPath;
    std::string reason;
};

struct FileSystem {
    std::string workDir = ".";  // the current directory that "..\bilder\" is relative to
    // Injected fault: returns the DOS code an operation on this host path fails with, or 0.
    std::function<int(const std::string& hostPath, FileOp op)> fault;
    HostFailure lastFailure;
};

// The case-insensitive names of one directory, kept while the directory stays as it was: a run
// that creates hundreds of files in the picture directory reads it once, not once a file.
struct DirectoryIndex {
    std::string dir;
    std::timespec changed{};
    ino_t inode = 0;
    std::unordered_map<std::string, std::string> entryByFoldedName;  // the first in byte order
};

// What the file layer remembers during one machine's run.
struct NameCache {
    DirectoryIndex directory;
    // The folders of the names by work directory and DOS folder: "..\bilder\" is looked up
    // for the first file and kept while it is there.
    std::unordered_map<std::string, std::string> foundFolders;
};

// An open file owns its descriptor: a program stopped in the middle of a write leaves it closed.
struct DosFile {
    UniqueFd fd;
    std::string hostPath;
};

// Each returns 0 or the DOS error code. Names are code page 437 with '\' as the separator;
// an existing file is found whatever the letter case of its name.
// A file that is to be written is never reached through a symbolic link in the last part of its
// name: such an open or create fails with access denied (5), and the link's target is untouched.
int dosOpenExisting(std::string_view dosName, DosFile& file);  // read and write access
int dosOpenToWrite(std::string_view dosName, DosFile& file);   // the same, for a file to write
int dosCreate(std::string_view dosName, DosFile& file);        // replaces an existing file
int dosRead(DosFile& file, std::uint8_t* bytes, std::size_t count, std::size_t& bytesDone);
int dosWrite(DosFile& file, const std::uint8_t* bytes, std::size_t count, std::size_t& bytesDone);
int dosClose(DosFile& file);
int dosFileSize(DosFile& file, std::uint32_t& sizeBytes);
// Keeps a copy of the regular file under the name beside it before a create replaces it:
// "NAME.~1~", then ".~2~" and so on, one above the highest backup there. A file that cannot be
// opened as the create would open it, or that is no regular file, is left to the create; a
// backup that cannot be written whole is taken away again and its code returned.
int dosKeepBackup(std::string_view dosName);

// The host path that a DOS name stands for, found case-insensitively where the file exists.
std::string hostPathOf(const FileSystem& files, std::string_view dosName);

}  // namespace pc
