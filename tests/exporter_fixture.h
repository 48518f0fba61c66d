// A folder to export in, the tool run in process, and its PNGs and GIFs read back as another
// program would read them.
#pragma once

#include <gif_lib.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "exporter/export.h"
#include "piclib/formats.h"
#include "piclib/frames.h"
#include "tests/support.h"

namespace exporter_test {

namespace fs = std::filesystem;
using support::Bytes;
using support::noise;
using support::pixelBit;
using support::rowsOf;
using support::singlePicture;
using support::withHeader;

struct ExportRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The four greys of the grey levels 0 to 3, and the ten of a dither series.
inline constexpr std::uint8_t levelGreys[] = {0, 128, 192, 255};
inline constexpr std::uint8_t ditherLevelGreys[] = {0, 28, 57, 85, 113, 142, 170, 198, 227, 255};

class ExportFolder {
public:
    ExportFolder() {
        std::string pattern = (fs::temp_directory_path() / "bitcam-export-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
    }
    // A test may have taken the write permission from a folder: its owner gets every folder
    // back whole, so that nothing is left behind.
    ~ExportFolder() {
        std::error_code ignored;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto entry = fs::recursive_directory_iterator(root_, ignored);
             entry != fs::recursive_directory_iterator(); entry.increment(ignored)) {
            if (entry->is_directory(ignored)) {
                fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add,
                                ignored);
            }
        }
        fs::remove_all(root_, ignored);
    }
    std::string path(const std::string& name) const { return (root_ / name).string(); }
    void write(const std::string& name, const Bytes& bytes) const {
        support::writeFile(path(name), bytes);
    }
    Bytes read(const std::string& name) const { return support::readFile(path(name)); }
    // Every name in the folder and below it, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(root_)) {
            found.push_back(fs::relative(entry.path(), root_).string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    // The tool run in this folder, names relative to it.
    ExportRun run(std::vector<std::string> args, bool terminal = false) const {
        const fs::path here = fs::current_path();
        fs::current_path(root_);
        const ExportRun result = runInCurrentFolder(args, terminal);
        fs::current_path(here);
        return result;
    }
    // The same as a user other than root, for whom permissions hold. The child moves into the
    // folder before it gives up root and never goes back: the test's own current folder may be
    // one that only root may enter (a clone in root's home folder).
    ExportRun runUnprivileged(const std::vector<std::string>& args) const {
        if (::geteuid() != 0) return run(args);
        const support::UnprivilegedRun child =
            support::asNobody(root_.string(), [&](std::string& text) {
                const ExportRun result = runInCurrentFolder(args, false);
                text = result.err;
                return result.status;
            });
        ExportRun result;
        result.status = child.status;
        result.err = child.text;
        return result;
    }

private:
    static ExportRun runInCurrentFolder(const std::vector<std::string>& args, bool terminal) {
        std::ostringstream out, err;
        ExportRun result;
        result.status = runExport(args, out, err, terminal);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    fs::path root_;
};

struct GreyImage {
    int width = 0;
    int height = 0;
    Bytes greys;  // the top row first
    std::uint8_t at(int x, int y) const { return greys[static_cast<std::size_t>(y) * width + x]; }
};

// A PNG as libpng reads it, with its colour type and bit depth.
struct PngFile {
    GreyImage image;
    int colourType = -1;
    int bitDepth = 0;
};

inline PngFile readPng(const std::string& path) {
    PngFile png;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return png;
    png.colourType =
        (image.format & PNG_FORMAT_FLAG_COLOR) ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
    png.bitDepth = PNG_IMAGE_SAMPLE_COMPONENT_SIZE(image.format) * 8;
    image.format = PNG_FORMAT_GRAY;
    png.image.width = static_cast<int>(image.width);
    png.image.height = static_cast<int>(image.height);
    png.image.greys.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, png.image.greys.data(), 0, nullptr)) png.image = {};
    return png;
}

// A GIF as giflib reads it: every frame in greys, its delay, and whether it loops for ever.
struct GifFilmRead {
    std::vector<GreyImage> frames;
    std::vector<int> delaysCs;
    bool loopsForEver = false;
};

inline GifFilmRead readGif(const std::string& path) {
    GifFilmRead film;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return film;
    if (DGifSlurp(gif) == GIF_OK) {
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& saved = gif->SavedImages[i];
            const ColorMapObject* map =
                saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
            GreyImage frame{saved.ImageDesc.Width, saved.ImageDesc.Height, {}};
            for (int p = 0; p < frame.width * frame.height; ++p) {
                frame.greys.push_back(map->Colors[saved.RasterBits[p]].Red);
            }
            film.frames.push_back(std::move(frame));
            GraphicsControlBlock control{};
            DGifSavedExtensionToGCB(gif, i, &control);
            film.delaysCs.push_back(control.DelayTime);
        }
        const SavedImage& first = gif->SavedImages[0];
        for (int e = 0; e + 1 < first.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = first.ExtensionBlocks[e];
            const ExtensionBlock& data = first.ExtensionBlocks[e + 1];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0" &&
                data.ByteCount == 3 && data.Bytes[0] == 1) {
                film.loopsForEver = data.Bytes[1] == 0 && data.Bytes[2] == 0;
            }
        }
    }
    DGifCloseFile(gif, &error);
    return film;
}

}  // namespace exporter_test
