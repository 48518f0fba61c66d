// The bytes that bring the terminal's picture up to the screen the program shows.
#pragma once

#include <memory>
#include <string>

#include "piclib/host/terminal_abilities.h"
#include "piclib/host/terminal_picture.h"
#include "piclib/host/window_mailbox.h"

namespace pc {

// One way of drawing pictures in a terminal: a part of the screen (the whole of it for the first
// picture) as the bytes that draw it there.
class PictureWriter {
public:
    virtual ~PictureWriter() = default;
    virtual std::string draw(const VisiblePlanes& planes, const PixelRect& screenPart) = 0;
};

// The writer of each protocol, for a terminal of the geometry.
std::unique_ptr<PictureWriter> sixelWriter(const TerminalGeometry& geometry);
std::unique_ptr<PictureWriter> kittyWriter(const TerminalGeometry& geometry);
std::unique_ptr<PictureWriter> symbolWriter(const TerminalGeometry& geometry);

// The first picture is drawn whole, each later one only where it changed; the cursor is left on
// the terminal's last line, below the picture, where typed text echoes.
class TerminalPainter {
public:
    explicit TerminalPainter(const TerminalAbilities& abilities);
    ~TerminalPainter();
    TerminalPainter(const TerminalPainter&) = delete;
    TerminalPainter& operator=(const TerminalPainter&) = delete;

    std::string paint(const VisiblePlanes& planes);
    // The terminal changed its size, or was given back to the shell for a while: the screen
    // cleared and the last picture drawn whole anew.
    std::string redrawn(const TerminalGeometry& geometry);
    const TerminalAbilities& abilities() const { return abilities_; }

private:
    std::string drawn(const VisiblePlanes& planes, const PixelRect& screenPart);

    TerminalAbilities abilities_;
    std::unique_ptr<PictureWriter> writer_;
    std::unique_ptr<VisiblePlanes> shown_;
};

}  // namespace pc
