// The film player's console dialogue: what to play, the picture mode and the delay.
#include "piclib/codepage.h"
#include "piclib/formats.h"
#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/picture_kinds.h"
#include "piclib/picture_store.h"
#include "player/player.h"
#include "player/player_state.h"

namespace {

// Keys are read without echo until one of them means yes or no.
bool answeredYes() {
    for (;;) {
        const std::uint8_t key = upperCase(waitKey());
        if (key == 'J') return true;
        if (key == 'N') return false;
    }
}

// Film frames or single pictures, asking only when both kinds are there; false when neither is.
// Only the files numbered 00 decide: a film begins with its frame 00, whatever a dither series
// holds.
bool chooseKind() {
    const bool pictureFound =
        fileExists(nameOfKind(player.filmName + "00", PictureKind::singlePicture));
    const bool filmFound = fileExists(nameOfKind(player.filmName + "00", PictureKind::filmFrame));
    if (pictureFound && filmFound) {
        writeText("grau ..................: ");
        player.useFilm = answeredYes();
    } else {
        player.useFilm = filmFound;
    }
    return pictureFound || filmFound;
}

// A film's mode comes from the size of its first frame file alone.
void takeFilmMode() {
    pc::DosFile file;
    openChecked(nameOfKind(player.filmName + "00", PictureKind::filmFrame), file);
    player.halfFrame = fileSizeChecked(file) == halfFilmFrameSize;
    closeChecked(file);
}

// A picture film's mode comes from the size field of the first picture; a 16-colour picture,
// or anything else, is no single picture: false.
bool takePictureMode() {
    std::uint8_t header[colourHeaderSize];
    readBmpHeader(player.filmName + "00", header);
    const std::uint32_t sizeField = bmpFileSizeField(header);
    player.halfFrame = sizeField == halfMonoBmpSize;
    return sizeField == halfMonoBmpSize || sizeField == fullMonoBmpSize;
}

// The delay goes to waitMs as a millisecond count, so a negative entry is out of range.
void readDelay() {
    writeText(cp437("Verzögerungszeit ......: "));
    const std::int16_t delayMs = readInteger();
    if (delayMs < 0) runtimeError(errorCode::outOfRange, "delayMs");
    player.delayMs = delayMs;
}

// The mode from the first file of the kind chosen; false when that is no single picture.
bool takeMode() {
    if (!player.useFilm) return takePictureMode();
    takeFilmMode();
    return true;
}

}  // namespace

bool runDialogue() {
    clearConsole();
    writeText("Datei .................: ");
    player.filmName = readLine();
    if (!chooseKind() || !takeMode()) {
        writeText("Keine Dateien gefunden ");
        readLine();
        return false;
    }
    player.frameSize = frameSize(player.halfFrame);
    writeLine();
    readDelay();
    return true;
}
