// What the camera program's tests share: its screen drawn afresh from the texts it should show.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "piclib/codepage.h"
#include "piclib/pc.h"
#include "piclib/testing/test_machine.h"
#include "piclib/vga.h"

namespace capture_screens {

struct ScreenText {
    int colour;
    int x;
    int y;
    std::string text;  // UTF-8
};

// The key assignments as the user should see them, in white.
inline std::vector<ScreenText> helpTexts() {
    const std::vector<std::pair<int, std::string>> lines = {
        {35, "Tastenbelegung"},
        {50, " <Q> : Belichtungszeit verlängern (grob)"},
        {60, " <A> :       \"         verkürzen"},
        {70, " <q> : Belichtungszeit verlängern (fein)"},
        {80, " <a> :       \"         verkürzen"},
        {90, " < > : Einzelaufnahme"},
        {100, " <g> : 3 Aufnahmen mit verschiedenen"},
        {110, "       Belichtungszeiten (für 4 Graustufen)"},
        {120, " <9> : 9 Aufnahmen mit verschiedenen"},
        {130, "       Belichtungszeiten (für Dither)"},
        {140, " <Ä> : Automatik ein (es werden laufend"},
        {150, "       Einzelbilder aufgenommen)"},
        {160, " <Ö> : Automatik aus"},
        {170, " <v> : Selbstauslöser (3 Aufnahmen)"},
        {180, " <K> : Kontrastfaktor erhöhen"},
        {190, " <k> : Kontrastfaktor vermindern"},
        {200, " <E> : Programmende"},
        {220, "aktuelle Belichtungszeit :"},
        {230, "Kontrastfaktor "},
    };
    std::vector<ScreenText> texts;
    for (const auto& [y, text] : lines) texts.push_back({15, 230, y, text});
    return texts;
}

// The live view after its last pass: help, the yellow contrast value 20 pixels behind its label,
// the green exposure right-aligned in five characters, and the end prompt.
inline std::vector<ScreenText> liveViewTexts(const std::string& exposure,
                                             const std::string& contrast, bool ended = true) {
    auto texts = helpTexts();
    texts.push_back({14, 370, 230, contrast});
    texts.push_back({2, 440 + 8 * (5 - static_cast<int>(exposure.size())), 220, exposure});
    if (ended) texts.push_back({2, 440, 300, "Return drücken"});
    return texts;
}

// A fresh screen with the texts and, at the left, the all-white live frame over frameLines.
inline pc::VgaScreen drawnAfresh(const std::vector<ScreenText>& texts, int frameLines) {
    pc::testing::TestMachine m;
    m.run([&] {
        InitGraph();
        SetColor(15);
        for (int y = 0; y < frameLines; ++y) Line(0, y, 127, y);
        for (const ScreenText& t : texts) {
            SetColor(t.colour);
            OutTextXY(t.x, t.y, cp437(t.text));
        }
        return 0;
    });
    return m.vga();
}

// Pictures of both screens go to the temporary directory for a person to compare.
inline void expectSameScreen(const pc::VgaScreen& actual, const pc::VgaScreen& expected,
                             const std::string& name) {
    for (int y = 0; y < pc::screenHeight; ++y) {
        for (int x = 0; x < pc::screenWidth; ++x) {
            if (pc::colourAt(actual, x, y) == pc::colourAt(expected, x, y)) continue;
            const auto dir = std::filesystem::temp_directory_path();
            pc::testing::writeScreenPng(actual, (dir / (name + "-actual.png")).string());
            pc::testing::writeScreenPng(expected, (dir / (name + "-expected.png")).string());
            ADD_FAILURE() << name << ": first difference at (" << x << ", " << y << "): colour "
                          << pc::colourAt(actual, x, y) << " instead of "
                          << pc::colourAt(expected, x, y) << "; pictures in " << dir;
            return;
        }
    }
}

}  // namespace capture_screens
