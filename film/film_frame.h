// The film frame that grey2film writes and the player shows: one image for each plane of the
// screen, frameBufferSize bytes apart.
#pragma once

#include <cstddef>
#include <cstdint>

#include "piclib/frames.h"
#include "piclib/vga.h"

inline constexpr int filmFrameBufferSize = pc::planeCount * frameBufferSize;

// The plane images go to the screen as they lie, plane p with map mask 2^p, each planeStrideBytes
// after the one before: frameBufferSize where they were made frame by frame, a frame's size where
// they were read as the file holds them. Together they replace the frame's whole area. Leaves the
// map mask at the last plane.
void showFilmFrame(const std::uint8_t* planeImages, bool halfFrame,
                   std::size_t planeStrideBytes = frameBufferSize);
