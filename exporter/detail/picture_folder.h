// Where the bitcam command keeps the pictures, for a bare name that is not in the current folder.
#pragma once

#include <optional>
#include <string>

#include "piclib/host/picture_home.h"

// name in the picture folder, where name is bare (no folder in it), nothing of that name is in
// the current folder, and exists(path) holds for it there; else nothing.
template <typename Exists>
std::optional<std::string> inPictureFolder(const std::string& name, Exists exists) {
    if (name.empty() || name.find('/') != std::string::npos || exists(name)) return std::nullopt;
    const std::string folder = pc::pictureFolder();
    if (folder.empty()) return std::nullopt;
    std::string path = folder + "/" + name;
    if (!exists(path)) return std::nullopt;
    return path;
}
