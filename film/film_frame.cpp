// The film frame on the screen, plane by plane.
#include "film/film_frame.h"

#include "piclib/pc.h"

void showFilmFrame(const std::uint8_t* planeImages, bool halfFrame, std::size_t planeStrideBytes) {
    for (int p = 0; p < pc::planeCount; ++p) {
        showFrame(static_cast<std::uint8_t>(1 << p), planeImages + p * planeStrideBytes, halfFrame,
                  0);
    }
    pc::frameDisplayed();
}
