// The numbered run of a film as the player finds it: film frames NAMEnn.4 or single pictures
// NAMEnn.BMP, the mode from number 00, a pass ending at the first number missing or incomplete.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/picture.h"
#include "piclib/dos_files.h"
#include "piclib/picture_kinds.h"

class FilmRun {
public:
    // baseName is a host path without the number, such as ../bilder/hof.
    FilmRun(std::string baseName, bool pictures);

    // Decides the mode from the first frame and gives that frame. False with the reason when the
    // run has no frame.
    bool start(Picture& first, std::string& reason);
    // The frame after the last one given; false at the pass's end.
    bool next(Picture& picture);
    // How many frames the pass has as the files stand now, for a progress line.
    int countFrames();

    const std::string& firstFileName() const { return firstFile_; }

private:
    std::string pathOf(long number);
    std::string pathOf(long number, PictureKind kind);
    bool isDitherGap(long number);
    bool complete(const std::string& path);  // reads the frame of path, whole or not
    Picture pictureRead() const;             // the frame that complete read whole

    std::string baseName_;
    bool pictures_;
    bool halfFrame_ = false;
    long number_ = 0;
    std::string firstFile_;
    std::vector<std::uint8_t> bytes_;  // the frame being read
    // The folder's names in any letter case, read where a name is not found as typed: the player
    // finds an old BILD00.BMP under the name bild.
    pc::DirectoryIndex folderIndex_;
};
