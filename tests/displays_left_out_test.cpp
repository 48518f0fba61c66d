// Displays that the window would not take are left out: at the end the screen is the same as
// when the window took the planes after every series and every film frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "grey2bmp/grey2bmp.h"
#include "grey2film/grey2film.h"
#include "piclib/testing/test_machine.h"
#include "player/player.h"
#include "tests/support.h"

using pc::testing::TestMachine;
using support::noise;
using support::writeFile;

namespace {

struct ProgramRun {
    int (*program)();
    std::string name;   // the series' or the film's, as typed
    std::string typed;  // what follows it
    std::string extension;
    std::size_t fileBytes;
    std::size_t lastFileBytes;  // a short last file ends a film's pass
};

// With everyShowDue each file call waits out the window's interval, so every display is drawn.
pc::VgaScreen finalScreen(const ProgramRun& r, bool everyShowDue) {
    TestMachine m;
    for (int n = 0; n < 4; ++n) {
        const std::size_t size = n == 3 ? r.lastFileBytes : r.fileBytes;
        writeFile(m.pictureDir() + "/" + r.name + "0" + std::to_string(n) + r.extension,
                  noise(size, 30 + n));
    }
    if (everyShowDue) {
        m.files().fault = [&m](const std::string&, pc::FileOp) {
            m.clock().sleepUntilUs(m.nowUs() + 20'000);
            return 0;
        };
    }
    m.typeLine(r.name);
    m.typeLine(r.typed);
    if (r.program == runPlayer) m.typeKeysAfterPolls(10, "x");  // in the third pass
    m.run(r.program);
    return m.vga();
}

TEST(DisplaysLeftOut, LeaveTheScreenAsIfEveryDisplayWasDrawn) {
    const ProgramRun runs[] = {
        {runGrey2bmp, "grau", "", ".3", 12288, 12288},
        {runGrey2bmp, "langerbildname", "", ".3", 6144, 6144},  // the status sticks out of its bar
        {runGrey2film, "grau", "", ".3", 6144, 6144},
        {runPlayer, "film", "0", ".4", 8192, 5000},
        {runPlayer, "film", "0", ".4", 16384, 16384},
    };
    for (const ProgramRun& r : runs) {
        SCOPED_TRACE(r.name + r.extension + " of " + std::to_string(r.fileBytes) + " bytes");
        const pc::VgaScreen drawnAll = finalScreen(r, true);
        const pc::VgaScreen leftOut = finalScreen(r, false);
        for (int k = 0; k < pc::planeCount; ++k) {
            EXPECT_EQ(std::memcmp(drawnAll.planes[k].data(), leftOut.planes[k].data(),
                                  drawnAll.planes[k].size()),
                      0)
                << "plane " << k;
        }
    }
}

}  // namespace
