// The picture store: numbered files in the picture directory "..\bilder\".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "piclib/dos_files.h"
#include "piclib/picture_kinds.h"

inline constexpr std::string_view pictureDirectory = "..\\bilder\\";

std::string picturePath(std::string_view name);
std::string sequenceText(long number);  // "0" in front of a single digit: 0 gives "00"

// The DOS path of a run's numbered files of one kind, NAMEnn.EXT in the picture directory: made
// once for the run, so that from one file to the next only its number is written anew.
class RunPath {
public:
    RunPath() = default;
    RunPath(std::string_view name, PictureKind kind);
    // The path of the number's file, until the next call.
    const std::string& of(long number);

private:
    std::string path_;
    std::size_t numberAt_ = 0;
    std::string_view extension_;
};

// Probes take a failed open as a missing file and stop only when no descriptor is left;
// checked operations stop with the DOS code.
bool fileExists(std::string_view name);
// The probe for a file that is about to be replaced: a link in its place is no file to write.
bool replaceableFileExists(std::string_view name);
void readFrames(std::string_view name, std::uint8_t* buffers, std::uint16_t& bytesRead,
                bool halfFrame, int frameCount);
// The same, and whether the file was there to read: a failed open is a missing file.
bool readFramesFound(std::string_view name, std::uint8_t* buffers, std::uint16_t& bytesRead,
                     bool halfFrame, int frameCount);
// A film frame's plane images as its file holds them, frameSize(halfFrame) apart, from the file at
// a whole DOS path (a RunPath's); bytesRead is the last plane's count, as readFrames gives it.
void readFilmFrame(std::string_view dosPath, std::uint8_t* planes, std::uint16_t& bytesRead,
                   bool halfFrame);
void writeFrame(const std::uint8_t* frame, pc::DosFile& file, bool halfFrame);
// Frames 4096 bytes apart, as frame by frame writes would write them, with fewer system calls.
void writeFrames(const std::uint8_t* frames, int frameCount, pc::DosFile& file, bool halfFrame);
void storePicture(const std::uint8_t* frame, std::string_view name, bool halfFrame,
                  pc::Earlier earlier = pc::Earlier::replaced);
void readPicture(std::string_view name, std::uint8_t* frame, std::uint16_t& bytesRead,
                 bool halfFrame);
void readBmpHeader(std::string_view name, std::uint8_t* header);

// Whether a number is a gap in a run of files of the kind (see numbered_run.h): a dither series
// is there and no file of the kind at all. numberedName is the name with its number, without an
// extension.
bool isDitherGap(std::string_view numberedName, PictureKind runKind);
// The number of the run's first file of the kind from number on, past such gaps; -1 where a
// number with neither file ends it.
long firstInRun(std::string_view name, PictureKind runKind, long number);

// Checked operations for a file written frame by frame: stop with the DOS code on failure.
void createChecked(std::string_view name, pc::DosFile& file,
                   pc::Earlier earlier = pc::Earlier::replaced);
void openChecked(std::string_view name, pc::DosFile& file);
std::uint32_t fileSizeChecked(pc::DosFile& file);
// The parts in turn, as a checked write of each would write them.
void writeChecked(pc::DosFile& file, std::span<const pc::WritePart> parts);
void closeChecked(pc::DosFile& file);
