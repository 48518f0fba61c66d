// The screen in the terminal: the terminal's answers understood, and the pictures that the
// programs show sent so that a terminal decoding them holds every pixel of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "capture/capture.h"
#include "grey2bmp/grey2bmp.h"
#include "grey2film/grey2film.h"
#include "piclib/host/terminal_abilities.h"
#include "piclib/host/terminal_painter.h"
#include "piclib/simulated_camera.h"
#include "piclib/testing/test_machine.h"
#include "player/player.h"
#include "tests/terminal_model.h"

namespace {

using pc::PictureProtocol;
using pc::TerminalGeometry;
using pc::testing::TestMachine;

TEST(TerminalAnswers, ProtocolCellsAndTypedKeys) {
    struct Case {
        const char* name;
        std::vector<std::string_view> chunks;
        PictureProtocol protocol;
        bool complete;
        int cellWidth;
        int cellHeight;
        std::string typed;
    };
    const TerminalGeometry kernel{80, 24, 0, 0};
    const Case cases[] = {
        {"a VT340 with sixel", {"\x1b[?63;1;2;4;6;9;15;22c"}, PictureProtocol::sixel, true, 0, 0, ""},
        {"kitty with its area", {"\x1b_Gi=31;OK\x1b\\\x1b[4;480;640t\x1b[?62;c"},
         PictureProtocol::kitty, true, 8, 20, ""},
        {"kitty refused, sixel offered", {"\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62;4c"},
         PictureProtocol::sixel, true, 0, 0, ""},
        {"tmux: no pictures", {"\x1b[?1;2c"}, PictureProtocol::symbols, true, 0, 0, ""},
        {"answers cut into pieces", {"\x1b[4;4", "80;64", "0t\x1b", "[?6", "2;4c"},
         PictureProtocol::sixel, true, 8, 20, ""},
        {"keys typed around the answers", {"a\x1b[A\x1b[?62;4cb"}, PictureProtocol::sixel, true,
         0, 0, "a\x1b[Ab"},
        {"no answer, an Escape key cut off", {"x\x1b"}, PictureProtocol::symbols, false, 0, 0,
         "x\x1b"},
        {"an attribute 14 is not sixel's 4", {"\x1b[?64;14c"}, PictureProtocol::symbols, true, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::AbilityAnswers answers;
        for (const std::string_view chunk : c.chunks) answers.feed(chunk);
        EXPECT_EQ(answers.complete(), c.complete);
        answers.finish();
        const pc::TerminalAbilities abilities = answers.abilities(kernel);
        EXPECT_EQ(abilities.protocol, c.protocol);
        EXPECT_EQ(abilities.geometry.cellWidth, c.cellWidth);
        EXPECT_EQ(abilities.geometry.cellHeight, c.cellHeight);
        EXPECT_EQ(answers.typed(), c.typed);
    }
}

pc::VisiblePlanes visiblePart(const pc::VgaScreen& screen) {
    pc::VisiblePlanes planes;
    for (int k = 0; k < pc::planeCount; ++k) {
        std::copy_n(screen.planes[k].begin(), pc::visiblePlaneBytes, planes[k].begin());
    }
    return planes;
}

// Every pixel of the picture in the terminal shows the screen pixel under it.
void expectScreenShown(const terminal_model::SixelTerminal& terminal,
                       const pc::PicturePlacement& placement, const pc::VgaScreen& screen,
                       int show) {
    const int left = placement.column * placement.cellWidth;
    const int top = placement.row * placement.cellHeight;
    for (int y = 0; y < placement.height; ++y) {
        for (int x = 0; x < placement.width; ++x) {
            const int expected = pc::colourAt(screen, x * pc::screenWidth / placement.width,
                                              y * pc::screenHeight / placement.height);
            ASSERT_EQ(terminal.at(left + x, top + y), expected)
                << "picture " << show << " at " << x << "," << y;
        }
    }
}

// A run of programs on the test machine, every picture they show sent to a sixel terminal.
struct SixelRun {
    explicit SixelRun(TerminalGeometry terminalGeometry)
        : geometry(terminalGeometry),
          painter({PictureProtocol::sixel, terminalGeometry}),
          terminal(terminalGeometry),
          placement(pc::placePicture(terminalGeometry)) {
        m.lookAtShows([this](const pc::VgaScreen& screen) {
            terminal.take(painter.paint(visiblePart(screen)));
            expectScreenShown(terminal, placement, screen, ++shows);
            EXPECT_EQ(terminal.cursorRow(), geometry.rows - 1);
        });
    }

    TerminalGeometry geometry;
    TestMachine m;
    pc::TerminalPainter painter;
    terminal_model::SixelTerminal terminal;
    pc::PicturePlacement placement;
    int shows = 0;
};

// The live view, a grey and a dither series, their screens in grey2bmp, the film that grey2film
// makes of the grey series, and the player showing it: at the screen's own size and at twice it.
TEST(TerminalSixel, EveryPictureOfThePrograms) {
    for (const TerminalGeometry geometry : {TerminalGeometry{80, 31, 8, 16},
                                            TerminalGeometry{164, 50, 8, 20}}) {
        SCOPED_TRACE(geometry.columns);
        SixelRun run(geometry);
        pc::SimulatedCamera camera(run.m.clock());
        run.m.attach(camera);
        run.m.typeLine("bild");
        run.m.typeLine("V");
        run.m.typeKeys("qgJ9E");
        run.m.typeLine("");
        ASSERT_EQ(run.m.run(runCapture), 0) << run.m.transcript();
        run.m.typeLine("bild");
        run.m.typeLine("");
        ASSERT_EQ(run.m.run(runGrey2bmp), 0) << run.m.transcript();
        run.m.typeLine("bild");
        run.m.typeLine("");
        ASSERT_EQ(run.m.run(runGrey2film), 0) << run.m.transcript();
        run.m.typeLine("bild");
        run.m.typeLine("j");  // the film, not the pictures
        run.m.typeLine("0");
        run.m.typeKeysAtMs(run.m.nowMs() + 300, " ");
        ASSERT_EQ(run.m.run(runPlayer), 0) << run.m.transcript();
        EXPECT_GT(run.shows, 20);
    }
}

// Only the cells that changed are sent; a terminal that does not tell its cell size gets whole
// pictures in its top left corner.
TEST(TerminalSixel, OnlyTheChangedCells) {
    const TerminalGeometry geometry{80, 31, 8, 16};
    pc::TerminalPainter painter({PictureProtocol::sixel, geometry});
    terminal_model::SixelTerminal terminal(geometry);
    pc::VisiblePlanes planes{};
    terminal.take(painter.paint(planes));
    EXPECT_EQ(terminal.lastWidth(), 640);
    EXPECT_EQ(terminal.lastHeight(), 480);
    EXPECT_EQ(painter.paint(planes), "");
    planes[1][100 * pc::bytesPerLine + 21] = 0x01;  // pixel (175, 100) green
    terminal.take(painter.paint(planes));
    EXPECT_EQ(terminal.images(), 2);
    EXPECT_EQ(terminal.lastWidth(), 8);
    EXPECT_EQ(terminal.lastHeight(), 16);
    EXPECT_EQ(terminal.at(175, 100), 2);
    EXPECT_EQ(terminal.at(174, 100), 0);

    const TerminalGeometry unknownCells{80, 24, 0, 0};
    pc::TerminalPainter whole({PictureProtocol::sixel, unknownCells});
    whole.paint(pc::VisiblePlanes{});
    terminal_model::SixelTerminal corner({80, 30, 8, 16});
    corner.take(whole.paint(planes));
    EXPECT_EQ(corner.lastWidth(), 640);
    EXPECT_EQ(corner.at(175, 100), 2);
}

}  // namespace
