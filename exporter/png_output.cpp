// A picture as an 8-bit grey PNG, through libpng's whole-image writer.
#include <png.h>

#include "exporter/detail/encoders.h"
#include "piclib/host/formatted.h"
#include "piclib/host/messages.h"

bool writePng(const Picture& picture, const Enlargement& enlargement, std::FILE* file,
              std::string& reason) {
    const std::vector<std::uint8_t> greys = enlargedGreys(picture, enlargement);
    // The braces zero the whole structure, which libpng requires before the version and the size
    // are filled in.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(enlargedWidth(picture, enlargement));
    image.height = static_cast<png_uint_32>(enlargedRows(picture, enlargement));
    image.format = PNG_FORMAT_GRAY;
    // The first 0 asks for no conversion to 8 bits, the second says that the rows lie without
    // gaps, as enlargedGreys packs them.
    if (png_image_write_to_stdio(&image, file, 0, greys.data(), 0, nullptr)) return true;
    reason = pc::formatted(pc::tr("PNG not written: %s"), image.message);
    return false;
}
