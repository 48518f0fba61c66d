// The film player's passes: every frame is read from its file right before it is shown.
#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/picture_store.h"
#include "player/player.h"
#include "player/player_state.h"

namespace {

constexpr std::uint16_t passPauseMs = 1000;
constexpr std::uint8_t allPlanes = 15;

void readNext() {
    if (player.useFilm) {
        nextFilmFrame();
    } else {
        nextPicture();
    }
}

// A film frame's plane images go to the screen as they lie, plane p with map mask 2^p.
void showCurrent() {
    if (!player.useFilm) {
        showFrame(allPlanes, player.pictureFrame, player.halfFrame, 0);
        return;
    }
    for (int p = 0; p < planeImages; ++p) {
        showFrame(static_cast<std::uint8_t>(1 << p), player.planeBuffer + p * frameBufferSize,
                  player.halfFrame, 0);
    }
}

// From 00 up to the first file that is missing or incomplete, or until a key is waiting.
void playPass() {
    player.sequenceNumber = 0;
    readNext();
    while (player.bytesRead == player.frameSize && !keyWaiting()) {
        showCurrent();
        waitMs(static_cast<std::uint16_t>(player.delayMs));
        readNext();
    }
    waitMs(passPauseMs);
}

}  // namespace

void nextPicture() {
    const std::string name = player.filmName + sequenceText(player.sequenceNumber);
    showStatus(name);
    readPicture(name, player.pictureFrame, player.bytesRead, player.halfFrame);
    ++player.sequenceNumber;
}

void nextFilmFrame() {
    readFrames(player.filmName + sequenceText(player.sequenceNumber) + ".4", player.planeBuffer,
               player.bytesRead, player.halfFrame, planeImages);
    ++player.sequenceNumber;
}

void playFilm() {
    do {
        playPass();
    } while (!keyWaiting());
}
