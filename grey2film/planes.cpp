// A grey series as the four plane images of the screen's colour indices 15, 7, 8 and 0.
#include "grey2film/grey2film.h"
#include "piclib/frames.h"

// Eight frame bytes of each exposure go through the grey rule at once.
void seriesToPlanes(const std::uint8_t* series, std::uint8_t* planes, bool halfFrame) {
    static_assert(frameSize(true) % sizeof(FrameWord) == 0);
    for (unsigned j = 0; j < frameSize(halfFrame); j += sizeof(FrameWord)) {
        const auto [s, m, l] = exposureWordsAt(series, j);
        const FrameWord lit = greyLowPlanes(s, m);
        storeFrameWord(planes + j, lit);
        storeFrameWord(planes + frameBufferSize + j, lit);
        storeFrameWord(planes + 2 * frameBufferSize + j, lit);
        storeFrameWord(planes + 3 * frameBufferSize + j, greyTopPlane(s, m, l));
    }
}
