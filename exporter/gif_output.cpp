// A film as an animated GIF through giflib: the greys as its one colour table, frames streamed.
#include <gif_lib.h>

#include <array>
#include <cerrno>

#include "exporter/detail/encoders.h"
#include "exporter/detail/host_files.h"
#include "piclib/host/formatted.h"
#include "piclib/host/messages.h"

namespace {

constexpr int colourTableSize = 16;  // a power of two, as a GIF colour table must be
constexpr int colourResolutionBits = 8;
constexpr int centisecondMs = 10;

int writeToFile(GifFileType* gif, const GifByteType* bytes, int count) {
    return static_cast<int>(std::fwrite(bytes, 1, static_cast<std::size_t>(count),
                                        static_cast<std::FILE*>(gif->UserData)));
}

// A write that failed is told by the file's own reason (a full disk, the file size limit)
// rather than by giflib's guess at it.
bool gifFailed(std::string& reason, int error) {
    const bool writeFailed = error == E_GIF_ERR_WRITE_FAILED || error == E_GIF_ERR_DISK_IS_FULL;
    reason = pc::formatted(
        pc::tr("GIF not written: %s"),
        (writeFailed && errno != 0 ? reasonOf(errno) : std::string(GifErrorString(error))).c_str());
    return false;
}

// The application extension that makes a GIF start again after its last frame, for ever.
bool putEndlessLoop(GifFileType* gif) {
    static const GifByteType application[] = "NETSCAPE2.0";
    static const GifByteType loopForEver[] = {1, 0, 0};  // sub-block 1, loop count 0
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof application - 1, application) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof loopForEver, loopForEver) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

}  // namespace

GifFilm::~GifFilm() {
    if (gif_) EGifCloseFile(gif_, nullptr);
}

bool GifFilm::begin(const Picture& picture, int width, int rows, std::string& reason) {
    int error = 0;
    gif_ = EGifOpen(file_, writeToFile, &error);
    if (!gif_) return gifFailed(reason, error);
    EGifSetGifVersion(gif_, true);  // 89a, for the delays and the loop
    std::array<GifColorType, colourTableSize> colours{};
    for (int i = 0; i < picture.palette->count; ++i) {
        const GifByteType grey = picture.palette->shades[i];
        colours[i] = {grey, grey, grey};
    }
    ColorMapObject* map = GifMakeMapObject(colourTableSize, colours.data());
    const bool begun =
        map && EGifPutScreenDesc(gif_, width, rows, colourResolutionBits, 0, map) == GIF_OK;
    GifFreeMapObject(map);  // the screen description keeps a copy
    if (!begun || !putEndlessLoop(gif_)) return gifFailed(reason, gif_->Error);
    return true;
}

bool GifFilm::addFrame(const Picture& picture, const Enlargement& enlargement, int delayMs,
                       std::string& reason) {
    const int width = enlargedWidth(picture, enlargement);
    const int rows = enlargedRows(picture, enlargement);
    if (!gif_ && !begin(picture, width, rows, reason)) return false;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = (delayMs + centisecondMs / 2) / centisecondMs;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
            GIF_OK ||
        EGifPutImageDesc(gif_, 0, 0, width, rows, false, nullptr) != GIF_OK) {
        return gifFailed(reason, gif_->Error);
    }
    row_.resize(static_cast<std::size_t>(width));
    for (int source = 0; source < picture.rows; ++source) {
        enlargeRow(picture, source, enlargement, row_.data());
        for (int copy = 0; copy < enlargement.rowRepeat(); ++copy) {
            if (EGifPutLine(gif_, row_.data(), width) != GIF_OK) {
                return gifFailed(reason, gif_->Error);
            }
        }
    }
    return true;
}

bool GifFilm::finish(std::string& reason) {
    if (!gif_) return true;  // no frame, nothing begun
    int error = 0;
    const int closed = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    return closed == GIF_OK || gifFailed(reason, error);
}
