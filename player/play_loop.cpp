// The film player's passes: every frame is read from its file right before it is shown.
#include "film/film_frame.h"
#include "piclib/frames.h"
#include "piclib/numbered_run.h"
#include "piclib/pc.h"
#include "piclib/picture_kinds.h"
#include "piclib/picture_store.h"
#include "piclib/vga.h"
#include "player/player.h"
#include "player/player_state.h"

namespace {

constexpr std::uint16_t passPauseMs = 1000;

void readNext() {
    if (player.useFilm) {
        nextFilmFrame();
    } else {
        nextPicture();
    }
}

void showCurrent() {
    if (player.useFilm) {
        showFilmFrame(player.planeBuffers[player.currentPlanes], player.halfFrame);
    } else {
        showFrame(pc::allPlanes, player.pictureFrame, player.halfFrame, 0);
    }
}

// From 00 up to the first file that is missing or incomplete, or until a key is waiting.
void playPass() {
    player.sequenceNumber = 0;
    readNext();
    // A film frame that the window would not take before the next one is drawn over it is left
    // out, unless it stays: the last frame shown is always drawn.
    const std::uint8_t* undrawn = nullptr;
    while (player.bytesRead == player.frameSize && !keyWaiting()) {
        if (player.useFilm && !pc::windowTakesNextPicture()) {
            undrawn = player.planeBuffers[player.currentPlanes];
        } else {
            undrawn = nullptr;
            showCurrent();
        }
        waitMs(static_cast<std::uint16_t>(player.delayMs));
        readNext();
    }
    if (undrawn) showFilmFrame(undrawn, player.halfFrame);
    waitMs(passPauseMs);
}

}  // namespace

void nextPicture() {
    const std::string name = player.filmName + sequenceText(player.sequenceNumber);
    showStatus(name);
    readPicture(name, player.pictureFrame, player.bytesRead, player.halfFrame);
    ++player.sequenceNumber;
}

// A frame read whole is taken; the pass ends at one that is not, unless its number is a gap.
void nextFilmFrame() {
    const auto numbered = [](long n) { return player.filmName + sequenceText(n); };
    const bool taken = nextInRun(
        player.sequenceNumber,
        [&](long n) {
            readFrames(nameOfKind(numbered(n), PictureKind::filmFrame),
                       player.planeBuffers[1 - player.currentPlanes], player.bytesRead,
                       player.halfFrame, pc::planeCount);
            return player.bytesRead == player.frameSize;
        },
        [&](long n) { return isDitherGap(numbered(n), PictureKind::filmFrame); });
    if (taken) player.currentPlanes = 1 - player.currentPlanes;
    ++player.sequenceNumber;
}

void playFilm() {
    do {
        playPass();
    } while (!keyWaiting());
}
