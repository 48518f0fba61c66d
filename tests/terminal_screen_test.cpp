// The screen in the terminal: the terminal's answers understood, and the pictures that the
// programs show sent so that a terminal decoding them holds every pixel of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "capture/capture.h"
#include "grey2bmp/grey2bmp.h"
#include "grey2film/grey2film.h"
#include "piclib/host/simulated_camera.h"
#include "piclib/host/terminal_abilities.h"
#include "piclib/host/terminal_charset.h"
#include "piclib/host/terminal_painter.h"
#include "piclib/host/terminal_screen.h"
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
        {"both offered", {"\x1b_Gi=31;OK\x1b\\\x1b[?62;4c"}, PictureProtocol::sixel, true, 0, 0,
         ""},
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
        for (const std::string_view chunk : c.chunks) answers.feed(chunk, 0);
        EXPECT_EQ(answers.complete(), c.complete);
        answers.finish();
        const pc::TerminalAbilities abilities = answers.abilities(kernel);
        EXPECT_EQ(abilities.protocol, c.protocol);
        EXPECT_EQ(abilities.geometry.cellWidth, c.cellWidth);
        EXPECT_EQ(abilities.geometry.cellHeight, c.cellHeight);
        EXPECT_EQ(answers.typed().bytes, c.typed);
    }
}

// Keys typed while the terminal is asked are told apart by when their bytes came, as on the
// terminal's reader: a person's Escape and letter stay two keys, a terminal's sequence is one;
// and in the terminal's character set.
TEST(TerminalAnswers, KeysTypedMeanwhileByTheirArrival) {
    struct Chunk {
        std::string_view bytes;
        std::uint64_t arrivedUs;
    };
    struct Case {
        const char* name;
        std::vector<Chunk> chunks;
        std::vector<std::uint8_t> keys;
    };
    constexpr std::uint64_t apart = 400'000;
    const Case cases[] = {
        {"Escape, the answers, then a", {{"\x1b", 0}, {"\x1b[?62;4c", 1000}, {"a", apart}},
         {27, 'a'}},
        {"Escape and a in one go", {{"\x1b[?62;4c\x1b" "a", 0}}, {0x8E}},
        {"Escape and o split by the terminal", {{"\x1b", 0}, {"o\x1b[?62;4c", 3000}}, {0x99}},
        {"a cursor key in one go", {{"\x1b[A\x1b[?62;4c", 0}}, {0, 72}},
        {"Escape, [ and A typed apart", {{"\x1b", 0}, {"[A", apart}, {"\x1b[?62;4c", apart}},
         {27, '[', 'A'}},
        {"an umlaut in the terminal's character set", {{"\xE4\x1b[?62;4c", 0}}, {0x84}},
    };
    pc::TerminalCharset latin1("ISO-8859-1");
    const auto asUtf8 = [&latin1](std::string_view bytes) { return latin1.toUtf8(bytes); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::AbilityAnswers answers;
        for (const Chunk& chunk : c.chunks) answers.feed(chunk.bytes, chunk.arrivedUs);
        answers.finish();
        EXPECT_TRUE(answers.complete());
        EXPECT_EQ(pc::keysTypedMeanwhile(answers.typed(), asUtf8), c.keys);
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
void expectScreenShown(const terminal_model::PixelTerminal& terminal,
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

// A run of programs on the test machine, every picture they show sent to a terminal that
// draws pixels.
struct PictureRun {
    PictureRun(PictureProtocol protocol, TerminalGeometry terminalGeometry)
        : geometry(terminalGeometry),
          painter({protocol, terminalGeometry}),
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
    terminal_model::PixelTerminal terminal;
    pc::PicturePlacement placement;
    int shows = 0;
};

// The live view, a grey and a dither series, their screens in grey2bmp, the film that grey2film
// makes of the grey series, and the player showing it: at the screen's own size, at twice it and
// scaled down into 80x24 cells, in sixel and in kitty's protocol. Each changed part must land on
// the pixels that a whole picture would have given them.
TEST(TerminalPictures, EveryPictureOfThePrograms) {
    for (const auto protocol : {PictureProtocol::sixel, PictureProtocol::kitty}) {
    for (const TerminalGeometry geometry :
         {TerminalGeometry{80, 31, 8, 16}, TerminalGeometry{164, 50, 8, 20},
          TerminalGeometry{80, 24, 8, 16}}) {
        SCOPED_TRACE(std::to_string(geometry.columns) +
                     (protocol == PictureProtocol::sixel ? " sixel" : " kitty"));
        PictureRun run(protocol, geometry);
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
}

// Only the cells that changed are sent; a terminal that does not tell its cell size gets whole
// pictures in its top left corner. Kitty's protocol takes parts to the pixel.
TEST(TerminalPictures, OnlyTheChangedPart) {
    const TerminalGeometry geometry{80, 31, 8, 16};
    pc::TerminalPainter painter({PictureProtocol::sixel, geometry});
    terminal_model::PixelTerminal terminal(geometry);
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
    terminal_model::PixelTerminal corner({80, 30, 8, 16});
    corner.take(whole.paint(planes));
    EXPECT_EQ(corner.lastWidth(), 640);
    EXPECT_EQ(corner.at(175, 100), 2);

    pc::TerminalPainter kitty({PictureProtocol::kitty, geometry});
    terminal_model::PixelTerminal kittyTerminal(geometry);
    kittyTerminal.take(kitty.paint(pc::VisiblePlanes{}));
    kittyTerminal.take(kitty.paint(planes));
    EXPECT_EQ(kittyTerminal.images(), 2);
    EXPECT_EQ(kittyTerminal.lastWidth(), 8);
    EXPECT_EQ(kittyTerminal.lastHeight(), 1);
    EXPECT_EQ(kittyTerminal.at(175, 100), 2);
}

// Sixteen blocks, one of each colour: every cell inside a block shows its colour and nothing
// else; a block that changes sends only the lines of cells it covers.
TEST(TerminalSymbols, SixteenColoursInTheirCells) {
    const auto blocks = [](int changedBlock, int colour) {
        pc::VgaScreen screen;
        for (int y = 0; y < pc::screenHeight; ++y) {
            for (int x = 0; x < pc::screenWidth; ++x) {
                const int block = y / 120 * 4 + x / 160;
                const int c = block == changedBlock ? colour : block;
                for (int k = 0; k < pc::planeCount; ++k) {
                    if ((c >> k) & 1) {
                        screen.planes[k][y * pc::bytesPerLine + x / 8] |=
                            static_cast<std::uint8_t>(0x80 >> (x % 8));
                    }
                }
            }
        }
        return visiblePart(screen);
    };
    const TerminalGeometry geometry{80, 31, 0, 0};  // cells of 8x16 screen pixels
    pc::TerminalPainter painter({PictureProtocol::symbols, geometry});
    terminal_model::SymbolTerminal terminal(80, 31);
    const auto expectBlocks = [&](int changedBlock, int colour) {
        for (int row = 0; row < 30; ++row) {
            if (row * 16 / 120 != (row * 16 + 15) / 120) continue;  // across two blocks
            for (int column = 0; column < 80; ++column) {
                const int block = row * 16 / 120 * 4 + column / 20;
                const int expected = block == changedBlock ? colour : block;
                EXPECT_EQ(terminal.at(column, row).seen(), std::set<int>{expected})
                    << "cell " << column << "," << row;
            }
        }
    };
    // Each picture also moves the cursor to the last line once.
    terminal.take(painter.paint(blocks(-1, 0)));
    EXPECT_EQ(terminal.linesSent(), 30 + 1);
    expectBlocks(-1, 0);
    terminal.take(painter.paint(blocks(5, 14)));      // the second row of blocks
    EXPECT_EQ(terminal.linesSent(), 30 + 1 + 8 + 1);  // its rows of cells, 7 to 14
    expectBlocks(5, 14);
}

}  // namespace
