// Pictures in the kitty graphics protocol: the screen as one image, its changed parts written
// into that image's pixels, each sent as compressed RGB in base64 chunks.
#include <glib.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "piclib/host/terminal_painter.h"
#include "piclib/vga.h"

namespace pc {
namespace {

// The protocol takes at most this many base64 bytes in one escape sequence.
constexpr std::size_t chunkBytes = 4096;
constexpr std::string_view imageId = "i=1";

std::string compressedRgb(const std::vector<std::uint8_t>& indices) {
    std::vector<Bytef> rgb;
    rgb.reserve(3 * indices.size());
    for (const std::uint8_t index : indices) {
        const std::uint32_t colour = defaultPalette[index];
        rgb.push_back(static_cast<Bytef>(colour >> 16));
        rgb.push_back(static_cast<Bytef>(colour >> 8));
        rgb.push_back(static_cast<Bytef>(colour));
    }
    uLongf size = compressBound(static_cast<uLong>(rgb.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, rgb.data(),
              static_cast<uLong>(rgb.size()), Z_BEST_SPEED);
    packed.resize(size);
    return packed;
}

std::string base64(const std::string& bytes) {
    gchar* encoded =
        g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string text(encoded);
    g_free(encoded);
    return text;
}

// One command with its data, cut into chunks; only the first carries the keys.
std::string command(const std::string& keys, const std::string& data) {
    std::string bytes;
    for (std::size_t at = 0; at < data.size() || at == 0; at += chunkBytes) {
        const bool last = at + chunkBytes >= data.size();
        bytes += "\x1b_G";
        if (at == 0) bytes += keys + ",";
        bytes += last ? "m=0;" : "m=1;";
        bytes += data.substr(at, chunkBytes);
        bytes += "\x1b\\";
    }
    return bytes;
}

// The whole picture is placed at its top left cell, the cursor left where it was; a part is
// written into the image's own pixels, which the terminal shows wherever the image stands.
class KittyWriter final : public PictureWriter {
public:
    explicit KittyWriter(const TerminalGeometry& geometry) : placement_(placePicture(geometry)) {}

    std::string draw(const VisiblePlanes& planes, const PixelRect& screenPart) override {
        PicturePlacement exact = placement_;
        exact.cellWidth = exact.cellHeight = 1;  // parts are placed by the pixel
        const bool whole = screenPart == PixelRect{0, 0, screenWidth, screenHeight} || !placed_;
        const PixelRect area =
            whole ? PixelRect{0, 0, placement_.width, placement_.height} : pictureArea(exact, screenPart);
        const std::string data = base64(compressedRgb(pictureIndices(planes, placement_, area)));
        const std::string format = "f=24,o=z,q=2,s=" + std::to_string(area.width) +
                                   ",v=" + std::to_string(area.height);
        if (!whole) {
            return command("a=f," + std::string(imageId) + ",r=1,x=" + std::to_string(area.x) +
                               ",y=" + std::to_string(area.y) + "," + format,
                           data);
        }
        placed_ = true;
        return cursorTo(placement_.row, placement_.column) +
               command("a=T," + std::string(imageId) + ",p=1,C=1," + format, data);
    }

private:
    PicturePlacement placement_;
    bool placed_ = false;
};

}  // namespace

std::unique_ptr<PictureWriter> kittyWriter(const TerminalGeometry& geometry) {
    return std::make_unique<KittyWriter>(geometry);
}

}  // namespace pc
