// Where the bitcam command keeps the pictures, for a bare name that is not in the current folder.
#pragma once

#include <optional>
#include <string>

// The picture folder of the bitcam command: $BITCAM_HOME/bilder, else ~/bitcam/bilder. Empty
// where neither BITCAM_HOME nor HOME is set.
std::string pictureFolder();

// name in the picture folder, where name is bare (no folder in it), nothing of that name is in
// the current folder, and exists(path) holds for it there; else nothing.
template <typename Exists>
std::optional<std::string> inPictureFolder(const std::string& name, Exists exists) {
    if (name.empty() || name.find('/') != std::string::npos || exists(name)) return std::nullopt;
    const std::string folder = pictureFolder();
    if (folder.empty()) return std::nullopt;
    std::string path = folder + "/" + name;
    if (!exists(path)) return std::nullopt;
    return path;
}
