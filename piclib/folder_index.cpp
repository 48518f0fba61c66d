// A folder's names in every letter case: looked for by passes over the folder, and the names of a
// run's stems spelt otherwise kept between them.
#include "piclib/folder_index.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "piclib/codepage.h"

namespace pc {
namespace {

// A pass is trusted this long without a look at the folder, and the program's own names keep it
// true meanwhile: a run that makes a thousand new names passes over its folder once. A name in
// another letter case that another program makes meanwhile is seen after this time.
constexpr auto trustedFor = std::chrono::seconds(1);
// The stems a run looks up in one folder: its inputs', its outputs' and a dither series' at most.
constexpr std::size_t spellingsKept = 4;

// The DOS file system keeps names in upper case: the ASCII letters and the accented letters
// of code page 437 that have an upper-case form in it compare equal to it.
struct CasePair {
    std::uint8_t lower;
    std::uint8_t upper;
};
constexpr CasePair accentedLetters[] = {
    {0x81, 0x9A} /* ü */, {0x82, 0x90} /* é */, {0x84, 0x8E} /* ä */, {0x86, 0x8F} /* å */,
    {0x87, 0x80} /* ç */, {0x91, 0x92} /* æ */, {0x94, 0x99} /* ö */, {0xA4, 0xA5} /* ñ */,
};

constexpr std::array<std::uint8_t, 256> foldTable() {
    std::array<std::uint8_t, 256> table{};
    for (unsigned c = 0; c < table.size(); ++c) {
        table[c] = static_cast<std::uint8_t>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    }
    for (const CasePair& pair : accentedLetters) table[pair.lower] = pair.upper;
    return table;
}
constexpr std::array<std::uint8_t, 256> upperCaseOf = foldTable();

std::uint8_t foldCase(std::uint8_t c) {
    return upperCaseOf[c];
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The end of a folded name's stem: the name without its extension and the number before it
// ("GRAU01.4" gives 4).
std::size_t stemEnd(std::string_view folded) {
    std::size_t end = std::min(folded.rfind('.'), folded.size());
    while (end > 0 && isDigit(folded[end - 1])) --end;
    return end;
}

// Whether what follows a stem is a number and an extension, as in the names of a run.
bool isNumberAndExtension(std::string_view rest) {
    const auto digits = std::find_if_not(rest.begin(), rest.end(), isDigit);
    const std::string_view extension(digits, rest.end());
    return extension.empty() ||
           (extension[0] == '.' && extension.find('.', 1) == std::string_view::npos);
}

// The stem of a name as the run spells it, where the name is a number and an extension after
// it, spelt as DOS keeps them; a name of any other shape has none.
std::optional<DirectoryIndex::Spelling> spellingOf(std::string_view cp437Name,
                                                   std::string_view folded) {
    const std::size_t end = stemEnd(folded);
    if (cp437Name.substr(end) != folded.substr(end)) return std::nullopt;
    return DirectoryIndex::Spelling{std::string(folded.substr(0, end)),
                                    std::string(cp437Name.substr(0, end))};
}

// Whether a name of code page 437 folds to one that begins with the folded start.
bool foldsToStart(std::string_view cp437Name, std::string_view foldedStart) {
    return cp437Name.size() >= foldedStart.size() &&
           std::equal(foldedStart.begin(), foldedStart.end(), cp437Name.begin(),
                      [](char f, char c) {
                          return static_cast<char>(foldCase(static_cast<std::uint8_t>(c))) == f;
                      });
}

bool foldsTo(std::string_view cp437Name, std::string_view folded) {
    return cp437Name.size() == folded.size() && foldsToStart(cp437Name, folded);
}

// Whether a name (code page 437) is one of the stem's, which the index speaks for.
bool spokenFor(const DirectoryIndex::Spelling& spelling, std::string_view cp437Name) {
    return foldsToStart(cp437Name, spelling.folded) &&
           isNumberAndExtension(cp437Name.substr(spelling.folded.size()));
}

// Whether a name of the stem is spelt as the run spells it, its number and extension as DOS
// keeps them: then its open as typed finds it.
bool speltAsRun(const DirectoryIndex::Spelling& spelling, std::string_view cp437Name) {
    return cp437Name.starts_with(spelling.spelt) &&
           std::all_of(cp437Name.begin() + static_cast<std::ptrdiff_t>(spelling.spelt.size()),
                       cp437Name.end(), [](char c) {
                           const auto byte = static_cast<std::uint8_t>(c);
                           return foldCase(byte) == byte;
                       });
}

// Whether a host name may fold to a name that begins with the folded start: its ASCII letters
// compared at once, so that a pass over a folder of other files spells next to none of them in
// code page 437.
bool mayBeginWith(std::string_view entry, std::string_view foldedStart) {
    if (entry.size() < foldedStart.size()) return false;
    for (std::size_t i = 0; i < foldedStart.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(entry[i]);
        const auto p = static_cast<std::uint8_t>(foldedStart[i]);
        if (c >= 0x80 || p >= 0x80) return true;
        if (foldCase(c) != p) return false;
    }
    return true;
}

// A host entry as DOS spells it, in code page 437: an ASCII name as it stands, any other
// converted once it is asked for; empty for a name that code page 437 cannot spell, which is no
// DOS file's.
class EntrySeen {
public:
    explicit EntrySeen(std::string_view hostName) : hostName_(hostName) {}
    std::string_view hostName() const { return hostName_; }
    std::string_view asDos() {
        if (std::all_of(hostName_.begin(), hostName_.end(),
                        [](char c) { return static_cast<std::uint8_t>(c) < 0x80; })) {
            return hostName_;
        }
        if (!converted_) {
            converted_ = cp437(hostName_);
            if (utf8(*converted_) != hostName_) converted_->clear();
        }
        return *converted_;
    }

private:
    std::string_view hostName_;
    std::optional<std::string> converted_;
};

void keepFirst(std::unordered_map<std::string, std::string>& byFolded, std::string folded,
               std::string_view entry) {
    auto [place, added] = byFolded.try_emplace(std::move(folded), entry);
    if (!added && entry < place->second) place->second = entry;
}

// A name of one of the stems spelt otherwise is kept.
void noteSpelling(DirectoryIndex& index, EntrySeen& entry) {
    for (const DirectoryIndex::Spelling& spelling : index.spellings) {
        if (!mayBeginWith(entry.hostName(), spelling.folded)) continue;
        const std::string_view asDos = entry.asDos();
        if (asDos.empty() || !spokenFor(spelling, asDos)) continue;
        if (!speltAsRun(spelling, asDos)) {
            keepFirst(index.entryByFoldedName, foldedName(asDos), entry.hostName());
        }
        return;
    }
}

bool ofTheStems(const DirectoryIndex& index, std::string_view hostName) {
    EntrySeen name(hostName);
    return std::ranges::any_of(index.spellings, [&](const auto& spelling) {
        if (!mayBeginWith(hostName, spelling.folded)) return false;
        const std::string_view asDos = name.asDos();
        return !asDos.empty() && spokenFor(spelling, asDos);
    });
}

// "NAME.~N~" is a backup of NAME, N a number of 64 bits written in decimal digits alone.
void noteBackup(DirectoryIndex& index, std::string_view entry, std::string_view backupsOf = {}) {
    if (!entry.ends_with('~')) return;
    const auto mark = entry.rfind(".~");
    if (mark == std::string_view::npos || mark == 0) return;
    const char* first = entry.data() + mark + 2;
    const char* last = entry.data() + entry.size() - 1;
    std::uint64_t number = 0;
    const auto [stop, failure] = std::from_chars(first, last, number);
    if (failure != std::errc() || stop != last || first == last) return;
    const std::string_view name = entry.substr(0, mark);
    if (name != backupsOf && !ofTheStems(index, name)) return;
    std::uint64_t& highest = index.highestBackupByName[std::string(name)];
    highest = std::max(highest, number);
}

// The first bytes of the host names that a pass looks at beyond backups: those that fold to the
// first letter of a stem or of the name wanted, and every byte of a longer UTF-8 sequence. A
// folder of other files costs a look at a byte of each.
class FirstBytes {
public:
    FirstBytes(const DirectoryIndex& index, std::string_view foldedWanted) {
        for (unsigned b = 0x80; b < 0x100; ++b) taken_[b] = true;
        take(foldedWanted);
        for (const DirectoryIndex::Spelling& spelling : index.spellings) take(spelling.folded);
    }
    bool taken(std::string_view hostName) const {
        return hostName.empty() || taken_[static_cast<std::uint8_t>(hostName[0])];
    }

private:
    void take(std::string_view folded) {
        for (unsigned b = 0; b < 0x80; ++b) {
            if (folded.empty() ||
                foldCase(static_cast<std::uint8_t>(b)) == static_cast<std::uint8_t>(folded[0])) {
                taken_[b] = true;
            }
        }
    }
    std::array<bool, 256> taken_{};
};

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// One pass over dir: the index made anew for its stems and the backups of backupsOf, and the
// first entry (in byte order) whose folded name is the one wanted, if one is. A folder that
// cannot be read has no entries.
std::string passOver(DirectoryIndex& index, const std::string& dir, std::string_view foldedWanted,
                     std::string_view backupsOf) {
    index.dir = dir;
    index.changedHere = false;
    index.trustedSince = std::chrono::steady_clock::now();
    index.entryByFoldedName.clear();
    index.highestBackupByName.clear();
    std::string found;
    const std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(dir.c_str()), ::closedir);
    struct stat status {};
    if (!stream || ::fstat(::dirfd(stream.get()), &status) != 0) {
        index.dir.clear();
        return found;
    }
    index.inode = status.st_ino;
    index.changed = status.st_mtim;
    const FirstBytes firstBytes(index, foldedWanted);
    while (const dirent* entry = ::readdir(stream.get())) {
        if (isDotOrDotDot(entry->d_name)) continue;
        EntrySeen seen(entry->d_name);
        if (seen.hostName().ends_with('~')) noteBackup(index, seen.hostName(), backupsOf);
        if (!firstBytes.taken(seen.hostName())) continue;
        noteSpelling(index, seen);
        if (mayBeginWith(seen.hostName(), foldedWanted) && foldsTo(seen.asDos(), foldedWanted) &&
            (found.empty() || seen.hostName() < found)) {
            found = seen.hostName();
        }
    }
    return found;
}

// Whether the index still stands for the folder: within its time, or the folder unchanged since.
bool fresh(DirectoryIndex& index, const std::string& dir) {
    if (index.dir != dir) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - index.trustedSince < trustedFor) return true;
    struct stat status {};
    if (index.changedHere || ::stat(dir.c_str(), &status) != 0 || status.st_ino != index.inode ||
        status.st_mtim.tv_sec != index.changed.tv_sec ||
        status.st_mtim.tv_nsec != index.changed.tv_nsec) {
        return false;
    }
    index.trustedSince = now;
    return true;
}

bool speltAsRunFor(const DirectoryIndex& index, std::string_view cp437Name) {
    return std::ranges::any_of(index.spellings, [&](const auto& spelling) {
        return spokenFor(spelling, cp437Name) && speltAsRun(spelling, cp437Name);
    });
}

// The index speaks for the name from now on; the stem looked up longest ago gives way.
void learnSpelling(DirectoryIndex& index, const std::string& dir, std::string_view cp437Name,
                   std::string_view folded) {
    if (index.dir != dir) index.spellings.clear();
    auto spelling = spellingOf(cp437Name, folded);
    if (!spelling) return;
    auto& kept = index.spellings;
    std::erase_if(kept, [&](const auto& known) { return known.folded == spelling->folded; });
    if (kept.size() == spellingsKept) kept.erase(kept.begin());
    kept.push_back(std::move(*spelling));
}

// Whether the index speaks for a name: for its entry in another letter case only where the run
// spells it so, for its backups wherever it is one of the stems.
enum class Asked { entry, backups };

bool speaksFor(const DirectoryIndex& index, Asked asked, std::string_view cp437Name) {
    if (asked == Asked::entry) return speltAsRunFor(index, cp437Name);
    return std::ranges::any_of(
        index.spellings, [&](const auto& spelling) { return spokenFor(spelling, cp437Name); });
}

// The index made to speak for the name where it does not; the entry of the name in another
// letter case where that takes a pass anyway.
std::string passUnlessSpokenFor(DirectoryIndex& index, const std::string& dir, Asked asked,
                                std::string_view cp437Name, const std::string& folded,
                                bool& spokenForNow, std::string_view backupsOf = {}) {
    spokenForNow = true;
    if (fresh(index, dir) && speaksFor(index, asked, cp437Name)) return {};
    learnSpelling(index, dir, cp437Name, folded);
    std::string found = passOver(index, dir, folded, backupsOf);
    spokenForNow = !index.dir.empty() && speaksFor(index, asked, cp437Name);
    return found;
}

}  // namespace

std::string foldedName(std::string_view cp437Name) {
    std::string folded(cp437Name);
    for (char& c : folded) c = static_cast<char>(foldCase(static_cast<std::uint8_t>(c)));
    return folded;
}

std::string otherCaseEntry(DirectoryIndex& index, const std::string& dir,
                           std::string_view cp437Name) {
    const std::string folded = foldedName(cp437Name);
    bool spokenForNow = false;
    std::string found =
        passUnlessSpokenFor(index, dir, Asked::entry, cp437Name, folded, spokenForNow);
    if (!spokenForNow) return found;
    const auto match = index.entryByFoldedName.find(folded);
    return match == index.entryByFoldedName.end() ? std::string{} : match->second;
}

std::string otherCaseEntryOfHostName(DirectoryIndex& index, const std::string& dir,
                                     const std::string& hostName) {
    const std::string asDos = cp437(hostName);
    if (utf8(asDos) != hostName) return {};
    return otherCaseEntry(index, dir, asDos);
}

bool knownInNoOtherCase(DirectoryIndex& index, const std::string& dir, std::string_view cp437Name) {
    const std::string folded = foldedName(cp437Name);
    return fresh(index, dir) && speltAsRunFor(index, cp437Name) &&
           !index.entryByFoldedName.contains(folded);
}

std::uint64_t highestBackupOf(DirectoryIndex& index, const std::string& dir,
                              const std::string& hostName) {
    const std::string asDos = cp437(hostName);
    const std::string folded = foldedName(asDos);
    bool spokenForNow = false;
    // A name that is none of the stems' has its backups counted by the pass alone.
    passUnlessSpokenFor(index, dir, Asked::backups, asDos, folded, spokenForNow, hostName);
    const auto found = index.highestBackupByName.find(hostName);
    return found == index.highestBackupByName.end() ? 0 : found->second;
}

void noteMadeHere(DirectoryIndex& index, const std::string& dir, const std::string& hostName) {
    if (index.dir != dir) return;
    index.changedHere = true;
    EntrySeen seen(hostName);
    noteSpelling(index, seen);
    noteBackup(index, hostName);
}

}  // namespace pc
