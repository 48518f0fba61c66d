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

// The planes lie as the file holds them, a frame's size apart.
void showPlanes(const std::uint8_t* planes) {
    showFilmFrame(planes, player.halfFrame, player.frameSize);
}

void showCurrent() {
    if (player.useFilm) {
        showPlanes(player.planeBuffers[player.currentPlanes]);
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
    if (undrawn) showPlanes(undrawn);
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
    const bool taken = nextInRun(
        player.sequenceNumber,
        [](long n) {
            readFilmFrame(player.framePath.of(n), player.planeBuffers[1 - player.currentPlanes],
                          player.bytesRead, player.halfFrame);
            return player.bytesRead == player.frameSize;
        },
        [](long n) {
            return isDitherGap(player.filmName + sequenceText(n), PictureKind::filmFrame);
        });
    if (taken) player.currentPlanes = 1 - player.currentPlanes;
    ++player.sequenceNumber;
}

void playFilm() {
    player.framePath = RunPath(player.filmName, PictureKind::filmFrame);
    do {
        playPass();
    } while (!keyWaiting());
}
