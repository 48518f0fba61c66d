// The terminal's picture kept up to date: the whole screen first, then its changed parts.
#include "piclib/host/terminal_painter.h"

#include "piclib/host/sixel_picture.h"

namespace pc {
namespace {

constexpr PixelRect wholeScreen{0, 0, screenWidth, screenHeight};
constexpr std::string_view clearScreen = "\x1b[2J";

class SixelWriter final : public PictureWriter {
public:
    explicit SixelWriter(const TerminalGeometry& geometry) : placement_(placePicture(geometry)) {}

    std::string draw(const VisiblePlanes& planes, const PixelRect& screenPart) override {
        const PixelRect area = pictureArea(placement_, screenPart);
        std::string bytes;
        if (placement_.placesParts()) {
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

std::unique_ptr<PictureWriter> writerFor(const TerminalAbilities& abilities) {
    return sixelWriter(abilities.geometry);
}

}  // namespace

std::unique_ptr<PictureWriter> sixelWriter(const TerminalGeometry& geometry) {
    return std::make_unique<SixelWriter>(geometry);
}

TerminalPainter::TerminalPainter(const TerminalAbilities& abilities)
    : abilities_(abilities), writer_(writerFor(abilities)) {}

TerminalPainter::~TerminalPainter() = default;

std::string TerminalPainter::paint(const VisiblePlanes& planes) {
    const PixelRect part = shown_ ? changedPart(*shown_, planes) : wholeScreen;
    if (part.empty()) return {};
    if (!shown_) shown_ = std::make_unique<VisiblePlanes>();
    *shown_ = planes;
    return drawn(planes, part);
}

std::string TerminalPainter::redrawn(const TerminalGeometry& geometry) {
    abilities_.geometry = geometry;
    writer_ = writerFor(abilities_);
    if (!shown_) return {};
    return std::string(clearScreen) + drawn(*shown_, wholeScreen);
}

std::string TerminalPainter::drawn(const VisiblePlanes& planes, const PixelRect& screenPart) {
    return writer_->draw(planes, screenPart) + cursorTo(abilities_.geometry.rows - 1, 0);
}

}  // namespace pc
