// Pictures as Unicode block symbols in the 16 ANSI colours, through chafa: for terminals that
// draw no pixels, tmux and screen among them. Only the lines of cells that changed are sent.
#include <chafa.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "piclib/host/terminal_painter.h"
#include "piclib/vga.h"

namespace pc {
namespace {

// A cell is about twice as high as it is wide where the terminal does not say.
constexpr double usualCellAspect = 0.5;
constexpr int rgbaBytes = 4;

// The ANSI colour number of each VGA colour: the same sixteen colours, in another order.
constexpr std::array<int, 16> ansiColour = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

std::string foreground(int vga) {
    const int ansi = ansiColour[std::size_t(vga)];
    return std::to_string(ansi < 8 ? 30 + ansi : 90 + ansi - 8);
}

std::string background(int vga) {
    const int ansi = ansiColour[std::size_t(vga)];
    return std::to_string(ansi < 8 ? 40 + ansi : 100 + ansi - 8);
}

// The VGA colour nearest to a colour that chafa mixed for a cell.
int nearestVga(gint rgb) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        long distance = 0;
        for (const int shift : {16, 8, 0}) {
            const long d = long((rgb >> shift) & 0xFF) - long((defaultPalette[std::size_t(i)] >> shift) & 0xFF);
            distance += d * d;
        }
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

std::string utf8Of(gunichar symbol) {
    char bytes[8];
    const gint length = g_unichar_to_utf8(symbol, bytes);
    return std::string(bytes, std::size_t(length));
}

// The cells that the picture takes: the whole width or height, whichever runs out first, with
// the aspect kept, centred.
struct CellArea {
    int column = 0;
    int row = 0;
    int columns = 1;
    int rows = 1;
};

CellArea cellArea(const TerminalGeometry& geometry) {
    const double cellAspect = geometry.cellWidth > 0 && geometry.cellHeight > 0
                                  ? double(geometry.cellWidth) / geometry.cellHeight
                                  : usualCellAspect;
    const int usableRows = std::max(geometry.rows - 1, 1);
    CellArea area;
    area.columns = std::max(geometry.columns, 1);
    area.rows = int(area.columns * cellAspect * screenHeight / screenWidth + 0.5);
    if (area.rows > usableRows) {
        area.rows = usableRows;
        area.columns = std::max(int(area.rows / cellAspect * screenWidth / screenHeight + 0.5), 1);
        area.columns = std::min(area.columns, geometry.columns);
    }
    area.rows = std::max(area.rows, 1);
    area.column = (geometry.columns - area.columns) / 2;
    return area;
}

class SymbolWriter final : public PictureWriter {
public:
    explicit SymbolWriter(const TerminalGeometry& geometry)
        : area_(cellArea(geometry)), pixels_(std::size_t(screenWidth) * screenHeight * rgbaBytes) {
        ChafaSymbolMap* symbols = chafa_symbol_map_new();
        chafa_symbol_map_add_by_tags(symbols, ChafaSymbolTags(CHAFA_SYMBOL_TAG_BLOCK |
                                                              CHAFA_SYMBOL_TAG_BORDER |
                                                              CHAFA_SYMBOL_TAG_SPACE));
        chafa_symbol_map_remove_by_tags(symbols, CHAFA_SYMBOL_TAG_BAD);
        ChafaCanvasConfig* config = chafa_canvas_config_new();
        chafa_canvas_config_set_geometry(config, area_.columns, area_.rows);
        chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
        chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
        chafa_canvas_config_set_symbol_map(config, symbols);
        canvas_ = chafa_canvas_new(config);
        chafa_canvas_config_unref(config);
        chafa_symbol_map_unref(symbols);
    }
    ~SymbolWriter() override { chafa_canvas_unref(canvas_); }
    SymbolWriter(const SymbolWriter&) = delete;
    SymbolWriter& operator=(const SymbolWriter&) = delete;

    std::string draw(const VisiblePlanes& planes, const PixelRect&) override {
        const PicturePlacement screen;  // the screen at its own size
        const std::vector<std::uint8_t> indices =
            pictureIndices(planes, screen, {0, 0, screenWidth, screenHeight});
        for (std::size_t i = 0; i < indices.size(); ++i) {
            const std::uint32_t colour = defaultPalette[indices[i]];
            pixels_[rgbaBytes * i] = static_cast<guint8>(colour >> 16);
            pixels_[rgbaBytes * i + 1] = static_cast<guint8>(colour >> 8);
            pixels_[rgbaBytes * i + 2] = static_cast<guint8>(colour);
            pixels_[rgbaBytes * i + 3] = 0xFF;
        }
        chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGBA8_UNASSOCIATED, pixels_.data(),
                                     screenWidth, screenHeight, screenWidth * rgbaBytes);
        std::string bytes;
        lines_.resize(std::size_t(area_.rows));
        for (int row = 0; row < area_.rows; ++row) {
            std::string line = lineOf(row);
            if (line == lines_[std::size_t(row)]) continue;
            bytes += cursorTo(area_.row + row, area_.column) + line;
            lines_[std::size_t(row)] = std::move(line);
        }
        return bytes;
    }

private:
    // One line of cells, each colour named where it changes, the attributes reset at its end.
    std::string lineOf(int row) {
        std::string line;
        int lastForeground = -1;
        int lastBackground = -1;
        for (int column = 0; column < area_.columns; ++column) {
            gint foregroundRgb = 0;
            gint backgroundRgb = 0;
            chafa_canvas_get_colors_at(canvas_, column, row, &foregroundRgb, &backgroundRgb);
            const int fg = nearestVga(foregroundRgb);
            const int bg = nearestVga(backgroundRgb);
            if (fg != lastForeground || bg != lastBackground) {
                line += "\x1b[" + foreground(fg) + ";" + background(bg) + "m";
                lastForeground = fg;
                lastBackground = bg;
            }
            line += utf8Of(chafa_canvas_get_char_at(canvas_, column, row));
        }
        return line + "\x1b[0m";
    }

    CellArea area_;
    std::vector<guint8> pixels_;
    ChafaCanvas* canvas_ = nullptr;
    std::vector<std::string> lines_;
};

}  // namespace

std::unique_ptr<PictureWriter> symbolWriter(const TerminalGeometry& geometry) {
    return std::make_unique<SymbolWriter>(geometry);
}

}  // namespace pc
