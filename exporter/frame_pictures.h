// The suite's frames as pictures: each kind of file's bytes, frame i at i * frameSize.
#pragma once

#include <cstdint>

#include "exporter/picture.h"
#include "piclib/picture_kinds.h"

inline constexpr int ditherFrameCount = kindRow(PictureKind::ditherSeries).frameSizes;
inline constexpr int filmPlaneCount = kindRow(PictureKind::filmFrame).frameSizes;

// A single picture's frame: set pixels white, the others black.
Picture singlePicture(const std::uint8_t* frame, bool halfFrame);
// A 16-colour picture's pixels, two to a byte, the left one in the high nibble.
Picture colourPicture(const std::uint8_t* pixels, bool halfFrame);
// A grey series' short, middle and long exposure: the first that set a pixel decides its grey.
Picture greySeriesPicture(const std::uint8_t* frames, bool halfFrame);
// A dither series' nine exposures, taken in this order: the first that set a pixel decides.
Picture ditherPicture(const std::uint8_t* frames, bool halfFrame);
// The nine exposures side by side in black and white, the first at the left.
Picture ditherFramesPicture(const std::uint8_t* frames, bool halfFrame);
// A film frame's four plane images: bit k of a pixel's screen colour in plane k.
Picture filmFramePicture(const std::uint8_t* planes, bool halfFrame);

// A file of the kind as a picture, from its bytes after the header; a dither series as its nine
// frames side by side where ditherFrames asks for them.
Picture pictureOfKind(PictureKind kind, const std::uint8_t* frames, bool halfFrame,
                      bool ditherFrames = false);
