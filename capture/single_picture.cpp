// Single pictures: the live frame stored as the next numbered 1-bit BMP file.
#include "capture/capture_state.h"
#include "capture/detail/stores.h"
#include "capture/series.h"
#include "piclib/picture_store.h"

void storeNextPicture(std::uint8_t* frame, std::int32_t& counter) {
    const std::string name = numberedName(counter);
    // A run never stores one name twice, so a file found under it is an earlier run's picture.
    storePicture(frame, name, capture.halfFrame, pc::Earlier::kept);
    ++counter;
    soundStoreTone();
}
