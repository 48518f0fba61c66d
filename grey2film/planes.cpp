// A grey series as the four plane images of the screen's colour indices 15, 7, 8 and 0.
#include "grey2film/grey2film.h"
#include "piclib/frames.h"

void seriesToPlanes(const std::uint8_t* series, std::uint8_t* planes, bool halfFrame) {
    const std::uint8_t* shortExposure = series;
    const std::uint8_t* middleExposure = series + frameBufferSize;
    const std::uint8_t* longExposure = series + 2 * frameBufferSize;
    for (unsigned j = 0; j < frameSize(halfFrame); ++j) {
        const std::uint8_t lit = greyLowPlanes(shortExposure[j], middleExposure[j]);
        const std::uint8_t plane3 =
            greyTopPlane(shortExposure[j], middleExposure[j], longExposure[j]);
        planes[j] = lit;
        planes[frameBufferSize + j] = lit;
        planes[2 * frameBufferSize + j] = lit;
        planes[3 * frameBufferSize + j] = plane3;
    }
}
