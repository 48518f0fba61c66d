// The end of a run that shows pictures: a short tone, "Return drücken", Enter, back to text mode.
#include "run_end/run_end.h"

#include <cstdint>

#include "piclib/codepage.h"
#include "piclib/pc.h"

namespace {

constexpr std::uint16_t endToneHz = 1000;
constexpr std::uint16_t endToneMs = 20;
constexpr int returnPromptX = 440;
constexpr int returnPromptY = 300;

}  // namespace

void endRun() {
    speakerOn(endToneHz);
    waitMs(endToneMs);
    speakerOff();
    OutTextXY(returnPromptX, returnPromptY, cp437("Return drücken"));
    readLine();
    CloseGraph();
}
