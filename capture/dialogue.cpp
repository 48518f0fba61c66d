// The start dialogue of the camera program: base name and picture mode.
#include "capture/capture_state.h"
#include "capture/detail/live_view.h"
#include "piclib/pc.h"

namespace {

constexpr std::string_view namePrompt = "Datei (max. 5 Zeichen) .: ";
constexpr std::string_view modePrompt = "(H)alb- oder (V)ollbild : ";
constexpr std::string_view defaultName = "bild";

}  // namespace

// Taken as typed: the five characters that the prompt names are not enforced.
void askBaseName() {
    writeText(namePrompt);
    capture.baseName = readLine();
    if (capture.baseName.empty()) capture.baseName = defaultName;
}

// Only the first character counts; the question comes again until it is H or V.
void askPictureMode() {
    std::uint8_t answer = 0;
    while (answer != 'H' && answer != 'V') {
        writeText(modePrompt);
        answer = upperCase(readFirstChar());
    }
    capture.halfFrame = answer == 'H';
}
