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

namespace {

enum class Kind { bmp, greySeries, ditherSeries, filmFrame };

struct HeaderlessKind {
    Kind kind;
    std::string_view extension;
    std::string_view none;  // for the user: "keine Grauserie"
    int frames;
};

constexpr HeaderlessKind headerlessKinds[] = {
    {Kind::greySeries, ".3", "keine Grauserie", 3},
    {Kind::ditherSeries, ".9", "keine Ditherserie", ditherFrameCount},
    {Kind::filmFrame, ".4", "kein Filmbild", filmPlaneCount},
};

constexpr std::size_t largestFile = ditherFrameCount * frameSize(false);

bool endsWithNoCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() &&
           std::equal(
               end.begin(), end.end(), text.end() - static_cast<long>(end.size()),
               [](unsigned char a, unsigned char b) { return std::toupper(a) == std::toupper(b); });
}

std::string sizeText(std::size_t bytes) {
    return std::to_string(bytes) + (bytes == 1 ? " Byte" : " Bytes");
}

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
        if (!isMono && !isColour) continue;
        if (isMono && std::equal(mono.begin(), mono.end(), bytes.begin())) {
            picture = singlePicture(bytes.data() + mono.size(), halfFrame);
            return true;
        }
        if (isColour && std::equal(colour.begin(), colour.end(), bytes.begin())) {
            picture = colourPicture(bytes.data() + colour.size(), halfFrame);
            return true;
        }
        if (bytes[0] != 'B' || bytes[1] != 'M') return failed(reason, "keine BMP-Datei");
        return failed(reason, "kein Bild der Kamera: der BMP-Kopf ist keiner der Kamera-Programme");
    }
    return failed(reason, sizeText(sizeBytes) + " sind kein Bild der Kamera: ein Einzelbild hat " +
                              std::to_string(halfMonoBmpSize) + " oder " +
                              std::to_string(fullMonoBmpSize) + " Bytes, ein 16-Farben-Bild " +
                              std::to_string(halfColourBmpSize) + " oder " +
                              std::to_string(fullColourBmpSize));
}

bool readHeaderless(const HeaderlessKind& kind, const std::vector<std::uint8_t>& bytes,
                    std::size_t sizeBytes, const ReadChoices& choices, Picture& picture,
                    std::string& reason) {
    const std::size_t half = kind.frames * frameSize(true);
    const std::size_t full = kind.frames * frameSize(false);
    if (sizeBytes != half && sizeBytes != full) {
        // "keine Grauserie: eine Grauserie hat ...", "kein Filmbild: ein Filmbild hat ..."
        const std::string_view one = kind.none.substr(1);
        return failed(reason, sizeText(sizeBytes) + " sind " + std::string(kind.none) + ": " +
                                  std::string(one) + " hat " + std::to_string(half) +
                                  " Bytes (Halbbilder) oder " + std::to_string(full) +
                                  " (Vollbilder)");
    }
    const bool halfFrame = sizeBytes == half;
    const std::uint8_t* frames = bytes.data();
    switch (kind.kind) {
        case Kind::greySeries:
            picture = greySeriesPicture(frames, halfFrame);
            break;
        case Kind::ditherSeries:
            picture = choices.ditherFrames ? ditherFramesPicture(frames, halfFrame)
                                           : ditherPicture(frames, halfFrame);
            break;
        default:
            picture = filmFramePicture(frames, halfFrame);
            break;
    }
    return true;
}

}  // namespace

bool readPictureFile(const std::string& path, const ReadChoices& choices, Picture& picture,
                     std::string& reason) {
    const HeaderlessKind* headerless = nullptr;
    for (const HeaderlessKind& kind : headerlessKinds) {
        if (endsWithNoCase(path, kind.extension)) headerless = &kind;
    }
    const bool bmp = endsWithNoCase(path, ".BMP");
    if (!headerless && !bmp) {
        return failed(reason, "unbekannte Dateiart: erwartet wird .BMP, .3, .9 oder .4");
    }
    std::vector<std::uint8_t> bytes;
    std::size_t sizeBytes = 0;
    if (!readHostFile(path, largestFile, bytes, sizeBytes, reason)) return false;
    if (sizeBytes == 0) return failed(reason, "die Datei ist leer");
    if (bmp) return readBmp(bytes, sizeBytes, picture, reason);
    return readHeaderless(*headerless, bytes, sizeBytes, choices, picture, reason);
}
