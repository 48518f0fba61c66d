// The film's numbered files found, measured and read as the player reads them.
#include "exporter/detail/film_run.h"

#include <sys/stat.h>

#include <filesystem>

#include "exporter/detail/host_files.h"
#include "exporter/frame_pictures.h"
#include "piclib/dos_files.h"
#include "piclib/formats.h"
#include "piclib/frames.h"
#include "piclib/host/messages.h"
#include "piclib/numbered_run.h"
#include "piclib/picture_kinds.h"
#include "piclib/picture_store.h"

namespace {

constexpr std::size_t bmpSizeFieldEnd = 6;

}  // namespace

FilmRun::FilmRun(std::string baseName, bool pictures)
    : baseName_(std::move(baseName)), pictures_(pictures) {}

std::string FilmRun::pathOf(long number) {
    return pathOf(number, pictures_ ? PictureKind::singlePicture : PictureKind::filmFrame);
}

std::string FilmRun::pathOf(long number, PictureKind kind) {
    const std::string path = nameOfKind(baseName_ + sequenceText(number), kind);
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) return path;
    const std::filesystem::path asTyped(path);
    const std::filesystem::path folder = asTyped.has_parent_path() ? asTyped.parent_path() : ".";
    const std::string entry =
        pc::otherCaseEntryOfHostName(folderIndex_, folder.string(), asTyped.filename().string());
    if (entry.empty()) return path;
    return asTyped.has_parent_path() ? (folder / entry).string() : entry;
}

// A gap of the run: in a film of film frames, a dither series there and no frame at all. A film
// of single pictures has none, as in the player.
bool FilmRun::isDitherGap(long number) {
    struct stat status {};
    return !pictures_ && ::stat(pathOf(number, PictureKind::ditherSeries).c_str(), &status) == 0 &&
           ::stat(pathOf(number).c_str(), &status) != 0;
}

// A frame is complete when its last read gives a whole frame of the mode, as in the player.
bool FilmRun::complete(const std::string& path) {
    const std::size_t count = (pictures_ ? 1 : filmPlaneCount) * frameSize(halfFrame_);
    bytes_.resize(count);
    std::size_t got = 0;
    const std::size_t skip = pictures_ ? monoHeaderSize : 0;
    return readHostPrefix(path, skip, bytes_.data(), count, got) == 0 && got == count;
}

bool FilmRun::start(Picture& first, std::string& reason) {
    number_ = 0;
    firstFile_ = pathOf(number_);
    std::uint8_t header[bmpSizeFieldEnd] = {};
    std::size_t got = 0;
    if (const int error = readHostPrefix(firstFile_, 0, header, sizeof header, got)) {
        reason = reasonOf(error);
        return false;
    }
    if (pictures_) {
        const std::uint32_t sizeField = got == sizeof header ? bmpFileSizeField(header) : 0;
        if (sizeField != halfMonoBmpSize && sizeField != fullMonoBmpSize) {
            reason = pc::tr("no single picture of the camera, so no film of single pictures");
            return false;
        }
        halfFrame_ = sizeField == halfMonoBmpSize;
    } else {
        struct stat status {};
        halfFrame_ =
            ::stat(firstFile_.c_str(), &status) == 0 && status.st_size == halfFilmFrameSize;
    }
    // The frame is taken from this very read: read again, it may have changed in between.
    if (!complete(firstFile_)) {
        reason = pc::tr("incomplete, so the film has no frame");
        return false;
    }
    first = pictureRead();
    ++number_;
    return true;
}

bool FilmRun::next(Picture& picture) {
    const bool taken = nextInRun(
        number_, [this](long n) { return complete(pathOf(n)); },
        [this](long n) { return isDitherGap(n); });
    ++number_;
    if (!taken) return false;
    picture = pictureRead();
    return true;
}

Picture FilmRun::pictureRead() const {
    return pictures_ ? singlePicture(bytes_.data(), halfFrame_)
                     : filmFramePicture(bytes_.data(), halfFrame_);
}

int FilmRun::countFrames() {
    const std::size_t needed =
        pictures_ ? monoHeaderSize + frameSize(halfFrame_) : filmPlaneCount * frameSize(halfFrame_);
    const auto whole = [this, needed](long n) {
        struct stat status {};
        return ::stat(pathOf(n).c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
               static_cast<std::size_t>(status.st_size) >= needed;
    };
    if (!whole(0)) return 0;  // the run is the player's from 00, never past a gap there
    int count = 1;
    for (long number = 1; nextInRun(number, whole, [this](long n) { return isDitherGap(n); });
         ++number) {
        ++count;
    }
    return count;
}
