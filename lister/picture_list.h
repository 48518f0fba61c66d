// The picture directory as the user sees it: its files grouped by base name and kind.
#pragma once

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "piclib/picture_kinds.h"

enum class PictureMode { half, full, unknown };

struct PictureFile {
    std::string name;  // as it stands in the folder
    PictureKind kind = PictureKind::singlePicture;
    PictureMode mode = PictureMode::unknown;
    long number = 0;
    long long sizeBytes = 0;
    std::time_t modified = 0;
};

// Every file of one base name, by kind, in the order of their numbers.
struct NameGroup {
    std::map<PictureKind, std::vector<PictureFile>> kinds;
};

// The suite's picture files in folder by base name, or the system's reason why the folder
// cannot be read. Files that are none of the suite's names are left out.
struct PictureFolder {
    std::map<std::string, NameGroup> names;
    std::string problem;
};
PictureFolder readPictureFolder(const std::string& folder);

// How a file's name splits into base name and number, as the programs make it: the number has
// at least two digits, and a leading 0 only where it has two. Where a name could split in two
// ways (bild100.3: bild and 100, or bild1 and 00), takes the base name that more files share.
struct NameParts {
    std::string base;
    long number = 0;
    std::string extension;
};
std::vector<NameParts> possibleSplits(const std::string& fileName);
