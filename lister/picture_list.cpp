// The picture directory read: each file's name split, its kind and mode told by its size.
#include "lister/picture_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "piclib/picture_kinds.h"

namespace {

// A kind's extension as the split name keeps it: in upper case, without its dot.
std::string_view bareExtension(const KindRow& row) {
    return row.extension.substr(1);
}

// toupper is undefined for negative values other than EOF, and a byte of a non-ASCII name can be
// negative as a char; hence the cast.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// all_of is true for an empty text, so that case is ruled out first.
bool isDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

bool knownExtension(const std::string& extension) {
    return std::any_of(pictureKinds.begin(), pictureKinds.end(),
                       [&](const KindRow& row) { return extension == bareExtension(row); });
}

// The kind and mode of a file from its extension and size. A size that no program writes
// leaves the mode unknown, the kind the first of its extension.
void classify(PictureFile& file, const std::string& extension) {
    bool named = false;
    for (const KindRow& row : pictureKinds) {
        if (extension != bareExtension(row)) continue;
        const long long halfBytes = fileBytes(row.kind, true);
        const long long fullBytes = fileBytes(row.kind, false);
        if (file.sizeBytes == halfBytes || file.sizeBytes == fullBytes) {
            file.kind = row.kind;
            file.mode = file.sizeBytes == halfBytes ? PictureMode::half : PictureMode::full;
            return;
        }
        // Where several rows share an extension, the first one sets the kind for now, and a later
        // row whose size fits exactly can still replace it above.
        if (!named) file.kind = row.kind;
        named = true;
    }
}

}  // namespace

// Tries longer and longer numbers from the end of the stem. bild100.3 gives bild1 with 00, then
// bild with 100, and stops at d100, which is no number.
std::vector<NameParts> possibleSplits(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return {};
    const std::string extension = upper(fileName.substr(dot + 1));
    if (!knownExtension(extension)) return {};
    const std::string stem = fileName.substr(0, dot);
    std::vector<NameParts> splits;
    // The bound leaves at least one character for the base name, so 00.3 has no split.
    for (std::size_t digits = 2; digits < stem.size(); ++digits) {
        const std::string number = stem.substr(stem.size() - digits);
        if (!isDigits(number)) break;
        // Goes on instead of stopping, as a longer number may begin with another digit: in
        // bild1001 the 001 is passed over, but 1001 counts.
        if (number[0] == '0' && digits > 2) continue;
        // Nine digits fit even a 32-bit long, so stol below cannot throw for a number out of
        // range.
        constexpr std::size_t longestNumber = 9;
        if (digits > longestNumber) break;
        splits.push_back({stem.substr(0, stem.size() - digits), std::stol(number), extension});
    }
    return splits;
}

// Works in two passes, because the choice between splits needs the counts of the whole folder. The
// first pass collects names and counts base names; the second picks a split, asks for size and
// date, and files the result.
PictureFolder readPictureFolder(const std::string& folder) {
    PictureFolder result;
    std::error_code error;
    std::vector<std::pair<std::string, std::vector<NameParts>>> candidates;
    std::map<std::string, int> shared;  // how many files could have each base name
    for (std::filesystem::directory_iterator entries(folder, error), end; !error && entries != end;
         entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        std::vector<NameParts> splits = possibleSplits(name);
        if (splits.empty()) continue;
        for (const NameParts& split : splits) ++shared[split.base];
        candidates.emplace_back(name, std::move(splits));
    }
    // Reached when the folder cannot be opened and also when reading it fails midway; names is
    // still empty in both cases.
    if (error) {
        result.problem = error.message();
        return result;
    }
    for (const auto& [name, splits] : candidates) {
        // On a tie max_element keeps the first split, the one with the shortest number. bild100.3
        // alone becomes bild1 with 00; with bild99.3 beside it, bild counts 2 and wins with 100.
        const NameParts& parts = *std::max_element(splits.begin(), splits.end(),
                                                   [&](const NameParts& a, const NameParts& b) {
                                                       return shared[a.base] < shared[b.base];
                                                   });
        struct stat status {};
        const std::string path = folder + "/" + name;
        // Directories, and files gone since the first pass, are left out silently. stat follows
        // links, so a link to a regular file counts.
        if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        PictureFile file{name,
                         PictureKind::singlePicture,
                         PictureMode::unknown,
                         parts.number,
                         static_cast<long long>(status.st_size),
                         status.st_mtime};
        // Has to come before the next line, which uses the kind as its key.
        classify(file, parts.extension);
        result.names[parts.base].kinds[file.kind].push_back(file);
    }
    for (auto& [base, group] : result.names) {
        for (auto& [kind, files] : group.kinds) {
            std::sort(files.begin(), files.end(), [](const PictureFile& a, const PictureFile& b) {
                // numberRanges and firstPictureOf rely on this order. The name decides between
                // equal numbers, so the result does not depend on the directory's order.
                return a.number != b.number ? a.number < b.number : a.name < b.name;
            });
        }
    }
    return result;
}
