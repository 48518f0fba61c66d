// A grey series as the four plane images of the screen's colour indices 15, 7, 8 and 0.
#include "grey2film/grey2film.h"
#include "piclib/frames.h"

namespace {

// A loop of a fixed length over buffers that do not overlap, which the compiler gives to the
// processor's vector unit where it has one.
template <unsigned size>
void planesOf(const std::uint8_t* __restrict series, std::uint8_t* __restrict planes) {
    for (unsigned j = 0; j < size; ++j) {
        const std::uint8_t s = series[j];
        const std::uint8_t m = series[frameBufferSize + j];
        const std::uint8_t l = series[2 * frameBufferSize + j];
        const std::uint8_t lit = greyLowPlanes(s, m);
        planes[j] = lit;
        planes[frameBufferSize + j] = lit;
        planes[2 * frameBufferSize + j] = lit;
        planes[3 * frameBufferSize + j] = greyTopPlane(s, m, l);
    }
}

}  // namespace

void seriesToPlanes(const std::uint8_t* series, std::uint8_t* planes, bool halfFrame) {
    if (halfFrame) {
        planesOf<frameSize(true)>(series, planes);
    } else {
        planesOf<frameSize(false)>(series, planes);
    }
}
