// Pictures in the sixel format of the DEC terminals, in the screen's own 16 colours.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pc {

// Encodes colour indices (row by row) as one sixel image with the default VGA palette: every
// colour exact, nothing dithered.
class SixelEncoder {
public:
    SixelEncoder();
    ~SixelEncoder();
    SixelEncoder(const SixelEncoder&) = delete;
    SixelEncoder& operator=(const SixelEncoder&) = delete;

    std::string encode(std::vector<std::uint8_t> indices, int width, int height);

    struct Library;

private:
    std::unique_ptr<Library> library_;
};

}  // namespace pc
