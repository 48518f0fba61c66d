// Small pictures of a name's files for a terminal that draws sixel images.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lister/picture_list.h"

// A file's picture in the screen's colours at half the width and with as many rows as the file
// holds, so a half frame shows 64x128 and a full frame 64x256, the shape the screen gives them.
struct Preview {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;  // colour indices, the top row first
};

// The preview of a file of a size that a program writes; nothing for one it cannot be read from.
std::optional<Preview> previewOf(const std::string& folder, const PictureFile& file);

// The file that stands for a name: the lowest number of its first kind.
const PictureFile& firstPictureOf(const NameGroup& group);
