// The terminal's picture kept up to date: the whole screen first, then its changed parts.
#include "piclib/host/terminal_painter.h"

namespace pc {
namespace {

// Turns screens into terminal bytes and remembers the last one painted, so that paint sends only
// the part that differs. shown_ is null until the first paint, which therefore draws the whole
// screen; redrawn repeats the remembered screen at a new geometry.
constexpr PixelRect wholeScreen{0, 0, screenWidth, screenHeight};
constexpr std::string_view clearScreen = "\x1b[2J";

std::unique_ptr<PictureWriter> writerFor(const TerminalAbilities& abilities) {
    switch (abilities.protocol) {
        case PictureProtocol::sixel:
            return sixelWriter(abilities.geometry);
        case PictureProtocol::kitty:
            return kittyWriter(abilities.geometry);
        case PictureProtocol::symbols:
            break;
    }
    return symbolWriter(abilities.geometry);
}

}  // namespace

TerminalPainter::TerminalPainter(const TerminalAbilities& abilities)
    : abilities_(abilities), writer_(writerFor(abilities)) {}

TerminalPainter::~TerminalPainter() = default;

std::string TerminalPainter::paint(const VisiblePlanes& planes) {
    const PixelRect part = shown_ ? changedPart(*shown_, planes) : wholeScreen;
    if (part.empty()) return {};
    // Allocated once and overwritten from then on. The copy has to follow changedPart, which
    // compares against the old screen.
    if (!shown_) shown_ = std::make_unique<VisiblePlanes>();
    *shown_ = planes;
    return drawn(planes, part);
}

std::string TerminalPainter::redrawn(const TerminalGeometry& geometry) {
    abilities_.geometry = geometry;
    // A writer is made for one geometry, so a new size needs a new writer, even when nothing has
    // been painted yet.
    writer_ = writerFor(abilities_);
    if (!shown_) return {};
    return std::string(clearScreen) + drawn(*shown_, wholeScreen);
}

std::string TerminalPainter::drawn(const VisiblePlanes& planes, const PixelRect& screenPart) {
    return writer_->draw(planes, screenPart) + cursorTo(abilities_.geometry.rows - 1, 0);
}

}  // namespace pc
