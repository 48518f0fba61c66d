// The window takes the planes at resting points, at most about 60 times a second, and displays it
// would not take are left out: it is only ever handed screens that it is handed when every
// display is drawn and every resting point shown, and the run is otherwise the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "grey2bmp/grey2bmp.h"
#include "grey2film/grey2film.h"
#include "piclib/testing/test_machine.h"
#include "player/player.h"
#include "tests/support.h"

using pc::testing::TestMachine;
using support::Bytes;
using support::noise;
using support::readFile;
using support::writeFile;

namespace {

struct ProgramRun {
    int (*program)();
    std::string name;   // the series' or the film's, as typed
    std::string typed;  // what follows it
    std::string extension;
    std::size_t fileBytes;
    std::size_t lastFileBytes;  // a short last file ends a film's pass
    bool leavesOut = true;      // single pictures are always drawn
};

// A file's bytes: noise, or a single picture of that size behind its header.
Bytes fileContent(const ProgramRun& r, std::size_t size, std::uint32_t seed) {
    if (r.extension != ".BMP") return noise(size, seed);
    Bytes picture = support::singlePicture(size == halfMonoBmpSize, seed);
    picture.resize(size);
    return picture;
}

using Planes = std::array<std::array<std::uint8_t, 65536>, pc::planeCount>;

// Everything a user can tell of a run: console, tones, files, status, and the screens.
struct Outcome {
    int status = 0;
    std::string transcript;
    std::vector<std::pair<std::uint16_t, std::uint64_t>> tones;  // pitch and length
    std::map<std::string, Bytes> files;
    std::vector<Planes> shows;  // every picture the window was handed
    Planes last{};              // the planes at the end
};

// Each file call lets fileCallUs pass: 20 ms lets every display be drawn, 1 ms lets the window's
// interval run out in the middle of a series or a frame that was left out.
Outcome runWith(const ProgramRun& r, std::uint64_t fileCallUs) {
    TestMachine m;
    for (int n = 0; n < 6; ++n) {
        const std::size_t size = n == 5 ? r.lastFileBytes : r.fileBytes;
        writeFile(m.pictureDir() + "/" + r.name + "0" + std::to_string(n) + r.extension,
                  fileContent(r, size, 30 + n));
    }
    m.files().fault = [&m, fileCallUs](const std::string&, pc::FileOp) {
        m.clock().sleepUntilUs(m.nowUs() + fileCallUs);
        return 0;
    };
    Outcome outcome;
    m.lookAtShows([&outcome](const pc::VgaScreen& screen) {
        outcome.shows.push_back(screen.planes);
    });
    m.typeLine(r.name);
    m.typeLine(r.typed);
    if (r.program == runPlayer) m.typeKeysAfterPolls(20, "x");  // in the fourth pass
    outcome.status = m.run(r.program);
    outcome.transcript = m.transcript();
    for (const auto& tone : m.tones()) outcome.tones.emplace_back(tone.toneHz, tone.durationMs);
    for (const auto& entry : std::filesystem::directory_iterator(m.pictureDir())) {
        outcome.files[entry.path().filename().string()] = readFile(entry.path().string());
    }
    outcome.last = m.vga().planes;
    return outcome;
}

TEST(DisplaysLeftOut, HandTheWindowOnlyScreensOfARunThatDrawsThemAll) {
    const ProgramRun runs[] = {
        {runGrey2bmp, "grau", "", ".3", 12288, 12288},
        // Names whose status line sticks out of its bar: over the frames in full mode, past
        // them too, and below them in half mode.
        {runGrey2bmp, "sechzehnzeich", "", ".3", 12288, 12288},
        {runGrey2bmp, "einlangerbildnamexyz", "", ".3", 12288, 12288},
        {runGrey2bmp, "langerbildname", "", ".3", 6144, 6144},
        {runGrey2film, "grau", "", ".3", 6144, 6144},
        {runGrey2film, "grau", "", ".3", 12288, 12288},
        {runPlayer, "film", "0", ".4", 8192, 5000},
        {runPlayer, "film", "0", ".4", 16384, 16384},
        {runPlayer, "film", "10", ".4", 8192, 8192},  // waits shorter than the window's interval
        {runPlayer, "bild", "0", ".BMP", 2110, 2000, false},
        {runPlayer, "bild", "10", ".BMP", 4158, 4158, false},
    };
    for (const ProgramRun& r : runs) {
        SCOPED_TRACE(r.name + r.extension + " of " + std::to_string(r.fileBytes) + " bytes");
        const Outcome drawnAll = runWith(r, 20'000);
        const Outcome leftOut = runWith(r, 1'000);
        EXPECT_EQ(leftOut.status, drawnAll.status);
        EXPECT_EQ(leftOut.transcript, drawnAll.transcript);
        EXPECT_EQ(leftOut.tones, drawnAll.tones);
        EXPECT_EQ(leftOut.files, drawnAll.files);
        EXPECT_TRUE(leftOut.last == drawnAll.last) << "the screen at the end";
        if (r.leavesOut) {
            EXPECT_LT(leftOut.shows.size(), drawnAll.shows.size()) << "nothing was left out";
        }
        for (std::size_t i = 0; i < leftOut.shows.size(); ++i) {
            EXPECT_NE(std::find(drawnAll.shows.begin(), drawnAll.shows.end(), leftOut.shows[i]),
                      drawnAll.shows.end())
                << "picture " << i << " of " << leftOut.shows.size()
                << " is none that a run drawing every display hands over";
        }
    }
}

}  // namespace
