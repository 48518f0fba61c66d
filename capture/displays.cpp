// The texts of the live view: the key assignments, the contrast factor and the exposure time.
#include <cstdio>
#include <string>

#include "capture/capture_state.h"
#include "capture/detail/live_view.h"
#include "piclib/codepage.h"
#include "piclib/pc.h"

namespace {

constexpr int black = 0;
constexpr int green = 2;
constexpr int yellow = 14;
constexpr int white = 15;

struct HelpLine {
    int y;
    const char* text;
};

constexpr int helpX = 230;
// One blank before each key in angle brackets, seven before a continuation line; the two
// shortening lines carry a ditto mark under "Belichtungszeit".
constexpr HelpLine helpLines[] = {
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
};

constexpr int contrastLabelX = 230;
constexpr int contrastValueX = 250;
constexpr int contrastY = 230;
constexpr std::string_view contrastLabel = "Kontrastfaktor ";
// The blanks move the value 20 pixels behind the label without drawing over it.
const std::string contrastLead(15, ' ');

constexpr int exposureX = 440;
constexpr int exposureY = 220;

void drawText(int colour, int x, int y, std::string_view text) {
    SetColor(colour);
    OutTextXY(x, y, text);
}

template <typename Number>
std::string formatted(const char* format, Number value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

void drawHelpScreen() {
    SetColor(white);
    for (const HelpLine& line : helpLines) OutTextXY(helpX, line.y, cp437(line.text));
    OutTextXY(contrastLabelX, contrastY, contrastLabel);
}

// Drawing a text again in black erases it; before the first value there is nothing to erase.
void showContrast() {
    drawText(black, contrastValueX, contrastY, contrastLead + capture.contrastText);
    capture.contrastText = formatted("%5.3Lf", capture.contrastFactor.value);
    drawText(yellow, contrastValueX, contrastY, contrastLead + capture.contrastText);
}

void showExposure() {
    drawText(black, exposureX, exposureY, capture.exposureText);
    capture.exposureText = formatted("%5d", wholeMs(capture.exposureTime.value));
    drawText(green, exposureX, exposureY, capture.exposureText);
}
