// The names of a folder in every letter case, as the DOS file system finds its files.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pc {

// A name of code page 437 as DOS keeps it: its letters in upper case.
std::string foldedName(std::string_view cp437Name);

// What the last pass over one folder found of the names that a run looks up. The names of a run
// share a stem and are spelt one way ("grau" typed, "grau07.BMP" looked up): an entry of the stem
// spelt that way is found by its open as typed, so the index keeps only the entries of the stem
// spelt otherwise (the old BILD07.BMP that "bild" finds), none at all in a folder whose names are
// spelt as the run spells them, however many files it holds. A name of a stem that the index
// speaks for is answered from it while the index is fresh; any other name is looked for by a
// pass that compares each entry with it.
struct DirectoryIndex {
    // A stem (folded) and the way the run spells it (code page 437).
    struct Spelling {
        std::string folded;
        std::string spelt;
    };
    std::string dir;  // empty before the first pass
    ino_t inode = 0;
    std::timespec changed{};
    std::chrono::steady_clock::time_point trustedSince{};
    bool changedHere = false;  // the program made or moved a name there since the pass
    std::vector<Spelling> spellings;
    // The entries of the stems spelt otherwise, the first in byte order of each folded name.
    std::unordered_map<std::string, std::string> entryByFoldedName;
    // The highest number N of the backups "NAME.~N~" there, by the host name NAME they keep,
    // for the names of the stems.
    std::unordered_map<std::string, std::uint64_t> highestBackupByName;
};

// The entry of dir (a host path) whose name differs from the code page 437 name only in letter
// case, the first in byte order; empty where there is none, or where the name as spelt is there.
std::string otherCaseEntry(DirectoryIndex& index, const std::string& dir,
                           std::string_view cp437Name);
// The same for a host name (UTF-8); a name that code page 437 cannot spell has none.
std::string otherCaseEntryOfHostName(DirectoryIndex& index, const std::string& dir,
                                     const std::string& hostName);
// Whether the index tells, without a look at the folder, that dir holds the name in no other
// letter case: a file made under the name as spelt is then the only one of the name.
bool knownInNoOtherCase(DirectoryIndex& index, const std::string& dir, std::string_view cp437Name);
// The highest number of the backups of the host name there, 0 for none.
std::uint64_t highestBackupOf(DirectoryIndex& index, const std::string& dir,
                              const std::string& hostName);
// A name that the program made in dir, as a new file or by a move, keeps the index true.
void noteMadeHere(DirectoryIndex& index, const std::string& dir, const std::string& hostName);

}  // namespace pc
