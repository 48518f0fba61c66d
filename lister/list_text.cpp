// The lines of bitcam list: what there is of each name, and what the programs make of it.
#include "lister/list_text.h"

#include <algorithm>
#include <array>

#include "piclib/host/formatted.h"
#include "piclib/host/messages.h"
#include "piclib/picture_store.h"

namespace {

// Turns a PictureFolder into text, as a block for each base name or a line for each file. Both
// forms gather rows of cells and leave the padding to columns. What is said of a kind comes from
// kindTexts by way of textOf; the labels are stored untranslated and go through pc::tr when a row
// is built. The block form relies on what readPictureFolder sets up: files sorted by number, and
// no kind without a file.
struct KindText {
    PictureKind kind;
    const char* label;
    const char* becomes;  // the programs that take this kind
};

constexpr std::array<KindText, 5> kindTexts = {{
    {PictureKind::singlePicture, pc::trLater("single pictures"), "player, bitcam export"},
    {PictureKind::colourPicture, pc::trLater("16-colour pictures"), "bitcam export"},
    {PictureKind::greySeries, pc::trLater("grey series"), "grey2bmp, grey2film, bitcam export"},
    {PictureKind::ditherSeries, pc::trLater("dither series"), "bitcam export"},
    {PictureKind::filmFrame, pc::trLater("film frames"), "player, bitcam export --film"},
}};

// The result of the search is used without a test, so a PictureKind that has no row in kindTexts
// would dereference end(). A new kind needs a row there, and the array's size has to grow with it.
const KindText& textOf(PictureKind kind) {
    return *std::find_if(kindTexts.begin(), kindTexts.end(),
                         [&](const KindText& row) { return row.kind == kind; });
}

// The plural serves the block list, where one cell speaks for several files, the singular the long
// list. An unknown size reads the same in both.
const char* modeText(PictureMode mode, bool plural) {
    switch (mode) {
        case PictureMode::half:
            return plural ? pc::tr("half frames") : pc::tr("half frame");
        case PictureMode::full:
            return plural ? pc::tr("full frames") : pc::tr("full frame");
        case PictureMode::unknown:
            break;
    }
    return pc::tr("size unknown");
}

// The modes of a kind's files: one, or each that occurs.
std::string modesOf(const std::vector<PictureFile>& files) {
    std::string text;
    // The order of this list sets the order in the text, whatever the order of the files: full,
    // half, full gives "half frames, full frames".
    for (const PictureMode mode : {PictureMode::half, PictureMode::full, PictureMode::unknown}) {
        if (std::none_of(files.begin(), files.end(),
                         [&](const PictureFile& file) { return file.mode == mode; })) {
            continue;
        }
        if (!text.empty()) text += ", ";
        text += modeText(mode, true);
    }
    return text;
}

std::string dateText(std::time_t time) {
    std::tm local{};
    ::localtime_r(&time, &local);
    // With a four-digit year the text takes 16 characters and its end mark, well within the array.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// How many characters a UTF-8 text shows, for columns that line up.
std::size_t shownWidth(const std::string& text) {
    // Bytes of the form 10xxxxxx continue a character and are not counted: "Ü" is C3 9C, and 9C &
    // C0 is 80, so its two bytes count as one.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Rows of cells with each column as wide as its widest cell, two blanks between columns.
std::string columns(const std::vector<std::vector<std::string>>& rows, const std::string& indent) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        // Rows may differ in length; widths grows to the longest one, and a new column starts at
        // 0.
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], shownWidth(row[i]));
        }
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line = indent;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // The last cell gets no padding, so lines end without blanks. The difference cannot
            // fall below 0, since widths holds the maximum: a cell of 2 in a column of 5 is
            // followed by 5 - 2 + 2 = 5 blanks.
            if (i + 1 < row.size()) line += std::string(widths[i] - shownWidth(row[i]) + 2, ' ');
        }
        text += line + "\n";
    }
    return text;
}

}  // namespace

std::string numberRanges(const std::vector<PictureFile>& files) {
    std::vector<long> numbers;
    for (const PictureFile& file : files) numbers.push_back(file.number);
    // Two files can have one number where their extensions differ in case. unique drops only
    // neighbours that are equal, which is why files has to come sorted.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::string text;
    for (std::size_t first = 0; first < numbers.size();) {
        // last runs to the end of an unbroken run. For 0, 1, 2, 5 it stops at index 2, which gives
        // 00-02; first then moves to index 3, and 05 stands alone.
        std::size_t last = first;
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
        if (!text.empty()) text += ", ";
        text += sequenceText(numbers[first]);
        if (last > first) {
            text += '-';
            text += sequenceText(numbers[last]);
        }
        first = last + 1;
    }
    return text;
}

std::string groupText(const std::string& base, const NameGroup& group) {
    std::time_t oldest = 0;
    std::time_t newest = 0;
    std::vector<std::vector<std::string>> rows;
    for (const auto& [kind, files] : group.kinds) {
        for (const PictureFile& file : files) {
            // 0 means that no date has been taken yet; without that test oldest would stay at 0,
            // below the date of any file after 1970.
            if (oldest == 0 || file.modified < oldest) oldest = file.modified;
            newest = std::max(newest, file.modified);
        }
        const KindText& kindText = textOf(kind);
        rows.push_back({std::string(extensionOf(kind)), pc::tr(kindText.label),
                        numberRanges(files), modesOf(files),
                        pc::formatted(pc::tr("for %s"), kindText.becomes)});
    }
    return pc::formatted(pc::tr("%s  (%s to %s)\n"), base.c_str(), dateText(oldest).c_str(),
                         dateText(newest).c_str()) +
           columns(rows, "  ");
}

std::string groupedText(const PictureFolder& folder) {
    std::string text;
    for (const auto& [base, group] : folder.names) {
        if (!text.empty()) text += "\n";
        text += groupText(base, group);
    }
    return text;
}

// The walk goes by base name and kind, so the lines are first collected with the file name as
// their sort key and put in order afterwards.
std::string longText(const PictureFolder& folder) {
    std::vector<std::pair<std::string, std::vector<std::string>>> lines;
    for (const auto& [base, group] : folder.names) {
        for (const auto& [kind, files] : group.kinds) {
            for (const PictureFile& file : files) {
                lines.push_back({file.name,
                                 {file.name, pc::tr(textOf(kind).label), modeText(file.mode, false),
                                  pc::formatted(pc::tr("%lld bytes"), file.sizeBytes),
                                  dateText(file.modified)}});
            }
        }
    }
    // Pairs compare by file name first, and as text, not by number: bild100.3 comes before
    // bild20.3.
    std::sort(lines.begin(), lines.end());
    std::vector<std::vector<std::string>> rows;
    for (auto& line : lines) rows.push_back(std::move(line.second));
    return columns(rows, "");
}
