// The previews of bitcam list --show, made from the files as the export tool reads them.
#include "lister/previews.h"

#include <fstream>
#include <iterator>

#include "exporter/frame_pictures.h"
#include "piclib/picture_kinds.h"

namespace {

// The screen colour nearest to a grey: black, dark grey, light grey, white.
std::uint8_t screenColourOf(std::uint8_t grey) {
    // The indices do not rise with brightness: 8 is darker than 7. The bounds below lie halfway
    // between the greys 0, 85, 170 and 255, so 42 is still black and 43 dark grey.
    constexpr std::uint8_t black = 0, darkGrey = 8, lightGrey = 7, white = 15;
    if (grey < 43) return black;
    if (grey < 128) return darkGrey;
    if (grey < 213) return lightGrey;
    return white;
}

}  // namespace

std::optional<Preview> previewOf(const std::string& folder, const PictureFile& file) {
    if (file.mode == PictureMode::unknown) return std::nullopt;
    std::ifstream in(folder + "/" + file.name, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // A file that cannot be opened gives no bytes, and one changed since the folder was read may
    // give another count. Stopping here keeps pictureOfKind from reading past the end of bytes.
    if (static_cast<long long>(bytes.size()) != file.sizeBytes) return std::nullopt;
    const Picture picture = pictureOfKind(file.kind, bytes.data() + kindRow(file.kind).headerBytes,
                                          file.mode == PictureMode::half);
    Preview preview{picture.width / 2, picture.rows, {}};
    for (int row = 0; row < picture.rows; ++row) {
        // Takes the left one of each two points, so an even width adds exactly the width / 2
        // indices a row that preview.width promises.
        for (int x = 0; x < picture.width; x += 2) {
            const std::uint8_t index = picture.indices[static_cast<std::size_t>(row) *
                                                           static_cast<std::size_t>(picture.width) +
                                                       static_cast<std::size_t>(x)];
            preview.indices.push_back(screenColourOf(picture.palette->shades[index]));
        }
    }
    return preview;
}

// Needs a group with at least one file, which readPictureFolder ensures by making a kind only when
// it adds a file. The reference is valid as long as the group is unchanged.
const PictureFile& firstPictureOf(const NameGroup& group) {
    return group.kinds.begin()->second.front();
}
