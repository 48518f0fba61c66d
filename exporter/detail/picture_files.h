// The suite's picture files read from the host: the kind from the name, the mode from the size.
#pragma once

#include <string>

#include "exporter/picture.h"

struct ReadChoices {
    bool ditherFrames = false;  // a dither series as its nine exposures side by side
};

// Reads one picture file of any of the five kinds. On failure returns false with the reason,
// in words for the user, that names what is wrong with the file.
bool readPictureFile(const std::string& path, const ReadChoices& choices, Picture& picture,
                     std::string& reason);
