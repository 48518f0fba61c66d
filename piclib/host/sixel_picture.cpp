// The sixel images through libsixel: a fixed palette of the 16 VGA colours, pixels as indices.
#include "piclib/host/sixel_picture.h"

#include <sixel.h>

#include <array>

#include "piclib/host/terminal_painter.h"
#include "piclib/vga.h"

namespace pc {
namespace {

// Splits each palette entry into three neighbouring bytes, red first, as libsixel takes a palette:
// entry 2 fills bytes 6 to 8. An entry's position stays the index that pixels use for it.
std::array<unsigned char, 3 * 16> vgaPaletteBytes() {
    std::array<unsigned char, 3 * 16> bytes{};
    for (std::size_t i = 0; i < defaultPalette.size(); ++i) {
        bytes[3 * i] = static_cast<unsigned char>(defaultPalette[i] >> 16);
        bytes[3 * i + 1] = static_cast<unsigned char>(defaultPalette[i] >> 8);
        bytes[3 * i + 2] = static_cast<unsigned char>(defaultPalette[i]);
    }
    return bytes;
}

// The write callback for libsixel, which may hand over one image in several pieces; bytes is the
// pointer registered with sixel_output_new.
int appendTo(char* data, int size, void* bytes) {
    static_cast<std::string*>(bytes)->append(data, static_cast<std::size_t>(size));
    return size;
}

// Each part is placed at its top left cell: sixel images are drawn where the cursor stands.
class SixelWriter final : public PictureWriter {
public:
    explicit SixelWriter(const TerminalGeometry& geometry) : placement_(placePicture(geometry)) {}

    std::string draw(const VisiblePlanes& planes, const PixelRect& screenPart) override {
        const PixelRect area = pictureArea(placement_, screenPart);
        std::string bytes;
        if (placement_.placesParts()) {
            // Pixels become whole cells by integer division: with cells 8 wide and 16 high, an
            // area at x 40, y 32 starts 5 columns and 2 rows into the picture.
            bytes = cursorTo(placement_.row + area.y / placement_.cellHeight,
                             placement_.column + area.x / placement_.cellWidth);
        } else {
            bytes = cursorTo(0, 0);
        }
        bytes += encoder_.encode(pictureIndices(planes, placement_, area), area.width, area.height);
        return bytes;
    }

private:
    PicturePlacement placement_;
    SixelEncoder encoder_;
};

}  // namespace

std::unique_ptr<PictureWriter> sixelWriter(const TerminalGeometry& geometry) {
    return std::make_unique<SixelWriter>(geometry);
}

// The output object keeps the address of bytes, so a Library must stay where it was built and
// cannot be copied.
struct SixelEncoder::Library {
    Library() {
        sixel_output_new(&output, appendTo, &bytes, nullptr);
        sixel_dither_new(&dither, 16, nullptr);
        // A local array is enough, since libsixel copies the palette.
        auto palette = vgaPaletteBytes();
        sixel_dither_set_palette(dither, palette.data());
        sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
        sixel_dither_set_diffusion_type(dither, SIXEL_DIFFUSE_NONE);
    }
    ~Library() {
        sixel_dither_unref(dither);
        sixel_output_unref(output);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    std::string bytes;
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
};

SixelEncoder::SixelEncoder() : library_(std::make_unique<Library>()) {}
// Defaulted here, where Library is complete, because unique_ptr needs the full type to delete it.
SixelEncoder::~SixelEncoder() = default;

std::string SixelEncoder::encode(std::vector<std::uint8_t> indices, int width, int height) {
    // The callback only appends, and the move below leaves the string in an unspecified state, so
    // each image starts by emptying it.
    library_->bytes.clear();
    if (!library_->output || !library_->dither || indices.empty()) return {};
    sixel_encode(indices.data(), width, height, 8, library_->dither, library_->output);
    return std::move(library_->bytes);
}

}  // namespace pc
