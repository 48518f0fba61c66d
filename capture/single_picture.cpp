// Single pictures: the live frame stored as the next numbered 1-bit BMP file.
#include "capture/capture_state.h"
#include "capture/detail/stores.h"
#include "capture/series.h"
#include "piclib/picture_store.h"

void storeNextPicture(std::uint8_t* frame, std::int32_t& counter) {
    storePicture(frame, numberedName(counter), capture.halfFrame);
    ++counter;
    soundStoreTone();
}
