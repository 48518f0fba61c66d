// The film player on the test machine: picture files, a log of the play reads, screen checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "piclib/formats.h"
#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/testing/test_machine.h"
#include "player/player.h"
#include "tests/support.h"

namespace player_fixture {

using support::Bytes;
using support::colourPicture;
using support::firstBytes;
using support::singlePicture;

// Asymmetric content that differs from file to file, so a flipped row, a swapped plane or
// the wrong file shows on the screen.
inline Bytes pattern(std::size_t size, int seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 37 + (i >> 4) * 11 + (i >> 9) + seed * 101);
    }
    return bytes;
}

// What the screen should hold: the frame shown last (the bytes of its planes, or of its one
// picture plane), and the status text.
struct Shown {
    Bytes frame;  // empty: no frame was shown
    bool film = false;
    bool halfFrame = false;
    std::string status;  // empty: no status line
};

// The bytes of a file as the player shows them: the planes of a film frame, the pixels of a
// picture behind its header.
inline Shown filmShown(const Bytes& file, bool halfFrame) {
    return {firstBytes(file, 4u * frameSize(halfFrame)), true, halfFrame, ""};
}

inline Shown pictureShown(const Bytes& file, bool halfFrame, std::string status) {
    const Bytes pixels(file.begin() + monoHeaderSize,
                       file.begin() + monoHeaderSize + frameSize(halfFrame));
    return {pixels, false, halfFrame, std::move(status)};
}

// The colour that a frame puts at (x, y), worked out from its bytes: each frame row on two
// scan lines from the top row down, a full frame's bottom 16 rows off the screen.
inline int frameColour(const Shown& shown, int x, int y) {
    const int rows = shown.halfFrame ? halfFrameRows : fullFrameRows;
    const int row = rows - 1 - y / 2;
    if (shown.frame.empty() || x >= frameWidth || row < 0) return 0;
    const std::size_t size = frameSize(shown.halfFrame);
    const auto bit = [&](int plane) {
        const std::uint8_t byte = shown.frame[plane * size + row * frameRowBytes + x / 8];
        return (byte >> (7 - x % 8)) & 1;
    };
    if (!shown.film) return bit(0) ? 15 : 0;
    return bit(0) | bit(1) << 1 | bit(2) << 2 | bit(3) << 3;
}

// The texts alone, drawn where the player draws them.
inline int drawTexts(const std::string& status) {
    InitGraph();
    OutTextXY(400, 400, "Ende : Taste druecken");
    if (!status.empty()) showStatus(status);
    return 0;
}

inline void paint(pc::VgaScreen& screen, int x, int y, int colour) {
    const int offset = y * pc::bytesPerLine + x / 8;
    const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
    for (int k = 0; k < pc::planeCount; ++k) {
        auto& byte = screen.planes[k][offset];
        byte = (colour >> k) & 1 ? byte | bit : byte & static_cast<std::uint8_t>(~bit);
    }
}

// One run of the player with its own machine, and the files opened once the dialogue was over.
struct PlayerRun {
    pc::testing::TestMachine m;
    std::vector<std::string> playOpens;  // "name@ms"
    std::uint16_t openCostMs = 0;        // the time an open of a picture file takes

    PlayerRun() {
        m.files().fault = [this](const std::string& hostPath, pc::FileOp op) {
            if (op != pc::FileOp::open) return 0;
            if (m.transcript().find("Verzögerungszeit") != std::string::npos) {
                playOpens.push_back(hostPath.substr(hostPath.rfind('/') + 1) + "@" +
                                    std::to_string(m.nowMs()));
            }
            m.clock().waitMs(openCostMs);
            return 0;
        };
    }

    void put(const std::string& name, const Bytes& bytes) {
        support::writeFile(m.pictureDir() + "/" + name, bytes);
    }

    // Types the lines of the dialogue, then a key due at keyAtMs, and runs the player.
    int play(const std::vector<std::string>& lines, std::uint64_t keyAtMs) {
        for (const auto& line : lines) m.typeLine(line);
        m.typeKeysAtMs(keyAtMs, " ");
        return m.run(runPlayer);
    }

    // The screen against one built from the texts and the frame's own bytes; on a mismatch
    // both are written as PNG files for a person to look at.
    void expectScreen(const Shown& shown, const std::string& label) {
        const pc::VgaScreen& actual = m.vga();
        pc::testing::TestMachine reference;
        reference.run([&] { return drawTexts(shown.status); });
        pc::VgaScreen& expected = reference.vga();
        for (int y = 0; y < pc::screenHeight; ++y) {
            for (int x = 0; x < frameWidth; ++x) paint(expected, x, y, frameColour(shown, x, y));
        }
        if (actual.planes == expected.planes) return;
        const std::string stem = ::testing::TempDir() + "player_" + label;
        pc::testing::writeScreenPng(actual, stem + "_actual.png");
        pc::testing::writeScreenPng(expected, stem + "_expected.png");
        for (int y = 0; y < pc::screenHeight; ++y) {
            for (int x = 0; x < pc::screenWidth; ++x) {
                const int got = pc::colourAt(actual, x, y);
                const int want = pc::colourAt(expected, x, y);
                if (got != want) {
                    ADD_FAILURE() << label << ": first difference at (" << x << ", " << y
                                  << "): colour " << got << ", expected " << want << "; see "
                                  << stem << "_actual.png";
                    return;
                }
            }
        }
    }
};

inline std::string dialogue(std::string_view name, std::string_view middle,
                            std::string_view delay) {
    return "Datei .................: " + std::string(name) + "\n" + std::string(middle) +
           "Verzögerungszeit ......: " + std::string(delay) + "\n";
}

}  // namespace player_fixture
