// One picture file of the suite to a picture: its kind from the extension, its mode from its size.
#include "exporter/detail/picture_files.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

#include "exporter/detail/host_files.h"
#include "exporter/frame_pictures.h"
#include "piclib/formats.h"
#include "piclib/frames.h"
#include "piclib/host/formatted.h"
#include "piclib/host/messages.h"
#include "piclib/picture_kinds.h"

namespace {

// These kinds have nothing in the file that names them, so the extension picks the kind and the
// size alone tells half from full frames.
struct HeaderlessKind {
    PictureKind kind;
    // What the user is told of a file of the wrong size: its size, the sizes of half and full
    // frames.
    const char* wrongSize;
};

constexpr HeaderlessKind headerlessKinds[] = {
    {PictureKind::greySeries,
     pc::trLater("%s are no grey series: a grey series has %zu bytes (half frames) or %zu (full "
                 "frames)")},
    {PictureKind::ditherSeries,
     pc::trLater("%s are no dither series: a dither series has %zu bytes (half frames) or %zu "
                 "(full frames)")},
    {PictureKind::filmFrame,
     pc::trLater("%s are no film frame: a film frame has %zu bytes (half frames) or %zu (full "
                 "frames)")},
};

// The limit handed to readHostFile is worked out at compile time from the full-frame sizes in
// pictureKinds, so a larger kind added to that table raises it.
constexpr std::size_t largestFile = [] {
    std::uint32_t largest = 0;
    for (const KindRow& row : pictureKinds) largest = std::max(largest, fileBytes(row.kind, false));
    return largest;
}();

// The length test must come first, or a text shorter than the ending would put the start iterator
// before its beginning. The characters are compared as unsigned char because toupper is undefined
// for negative values other than EOF.
bool endsWithNoCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() &&
           std::equal(
               end.begin(), end.end(), text.end() - static_cast<long>(end.size()),
               [](unsigned char a, unsigned char b) { return std::toupper(a) == std::toupper(b); });
}

std::string sizeText(std::size_t bytes) {
    return pc::formatted(pc::tr(bytes == 1 ? "%zu byte" : "%zu bytes"), bytes);
}

// Always returns false, so that a reader can set the reason and give up in a single return
// statement.
bool failed(std::string& reason, std::string text) {
    reason = std::move(text);
    return false;
}

// The suite writes its two BMP kinds from constant headers, so a header that is none of them
// belongs to another program.
bool readBmp(const std::vector<std::uint8_t>& bytes, std::size_t sizeBytes, Picture& picture,
             std::string& reason) {
    for (const bool halfFrame : {true, false}) {
        const auto& mono = monoBmpHeader(halfFrame);
        const auto& colour = colourBmpHeader(halfFrame);
        const bool isMono = sizeBytes == bmpFileSizeField(mono.data());
        const bool isColour = sizeBytes == bmpFileSizeField(colour.data());
        // The size is settled before any header is compared: std::equal is given no end for the
        // file's bytes and would read past them if the file were shorter than the header.
        if (!isMono && !isColour) continue;
        if (isMono && std::equal(mono.begin(), mono.end(), bytes.begin())) {
            picture = singlePicture(bytes.data() + mono.size(), halfFrame);
            return true;
        }
        if (isColour && std::equal(colour.begin(), colour.end(), bytes.begin())) {
            picture = colourPicture(bytes.data() + colour.size(), halfFrame);
            return true;
        }
        // Reached when the size fits one of the BMP kinds but the header does not. The two
        // signature bytes then decide whether the user hears of a foreign BMP or of no BMP at all.
        if (bytes[0] != 'B' || bytes[1] != 'M') return failed(reason, pc::tr("no BMP file"));
        return failed(reason, pc::tr("no picture of the camera: the BMP header is none of the "
                                     "camera programs'"));
    }
    return failed(reason, pc::formatted(pc::tr("%s are no picture of the camera: a single picture "
                                               "has %u or %u bytes, a 16-colour picture %u or %u"),
                                        sizeText(sizeBytes).c_str(), halfMonoBmpSize,
                                        fullMonoBmpSize, halfColourBmpSize, fullColourBmpSize));
}

bool readHeaderless(const HeaderlessKind& kind, const std::vector<std::uint8_t>& bytes,
                    std::size_t sizeBytes, const ReadChoices& choices, Picture& picture,
                    std::string& reason) {
    const std::size_t half = fileBytes(kind.kind, true);
    const std::size_t full = fileBytes(kind.kind, false);
    if (sizeBytes != half && sizeBytes != full) {
        // The arguments follow the placeholders of wrongSize: the size as text, then the
        // half-frame size, then the full-frame size. A new message in the table has to keep that
        // order and those types.
        return failed(
            reason, pc::formatted(pc::tr(kind.wrongSize), sizeText(sizeBytes).c_str(), half, full));
    }
    picture = pictureOfKind(kind.kind, bytes.data(), sizeBytes == half, choices.ditherFrames);
    return true;
}

}  // namespace

// The picture is assigned only on the paths that return true, so after a failure the caller's
// picture is as it was, unlike the reason.
bool readPictureFile(const std::string& path, const ReadChoices& choices, Picture& picture,
                     std::string& reason) {
    const HeaderlessKind* headerless = nullptr;
    for (const HeaderlessKind& kind : headerlessKinds) {
        // The pointer refers to the constant table and stays null for a .BMP name, which is why
        // the call of readHeaderless at the end may follow it only after the bmp case has
        // returned.
        if (endsWithNoCase(path, extensionOf(kind.kind))) headerless = &kind;
    }
    const bool bmp = endsWithNoCase(path, extensionOf(PictureKind::singlePicture));
    if (!headerless && !bmp) {
        // A name with another ending is refused before the file is opened.
        return failed(reason, pc::tr("unknown kind of file: .BMP, .3, .9 or .4 is expected"));
    }
    std::vector<std::uint8_t> bytes;
    std::size_t sizeBytes = 0;
    if (!readHostFile(path, largestFile, bytes, sizeBytes, reason)) return false;
    if (sizeBytes == 0) return failed(reason, pc::tr("the file is empty"));
    if (bmp) return readBmp(bytes, sizeBytes, picture, reason);
    return readHeaderless(*headerless, bytes, sizeBytes, choices, picture, reason);
}
