#!/usr/bin/env python3
"""Writes piclib/font8x8.cpp, the 8x8 screen font, from the Linux console's 8-pixel VGA fonts.

Each code page 437 byte is given its Unicode character, and the glyph is the one the PSF
font's Unicode table names with it. See docs/font.md for the fonts, their licence and the
few places where the fonts need help.
"""

import argparse
import gzip
import pathlib
import struct
import sys

FONT_DIR = pathlib.Path("/usr/share/consolefonts")
# The font that holds nearly all of the code page, and the one for the four accented
# letters it lacks.
MAIN_FONT = "FullGreek-VGA8.psf.gz"
FALLBACK_FONT = "Lat15-VGA8.psf.gz"

PSF1_MAGIC = b"\x36\x04"
PSF1_MODE_512 = 0x01
PSF1_MODE_HAS_TABLE = 0x02
TABLE_END = 0xFFFF
TABLE_SEQUENCE = 0xFFFE
GLYPH_ROWS = 8

CONTROL_SYMBOLS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
HOUSE = "⌂"
# The fonts name the two pointers of 0x10 and 0x11 by the triangles of the same shape.
SAME_SHAPE = {"►": "▶", "◄": "◀"}
# The main font keeps the code page's Greek and mathematical glyphs 0xE0 to 0xFE under the
# ISO 8859-7 characters of the same bytes (its Greek letters are really these glyphs);
# under their own names it holds the glyphs of other bytes, or nothing.
GREEK_AND_MATHS = range(0xE0, 0xFF)


def load_psf1(path):
    """The glyphs of a PSF1 font and a map from code point to glyph index."""
    data = gzip.open(path).read()
    if data[:2] != PSF1_MAGIC:
        sys.exit(f"{path}: not a PSF1 font")
    mode, rows = data[2], data[3]
    if rows != GLYPH_ROWS or not mode & PSF1_MODE_HAS_TABLE:
        sys.exit(f"{path}: expected 8 rows and a Unicode table")
    count = 512 if mode & PSF1_MODE_512 else 256
    glyphs = [data[4 + i * rows : 4 + (i + 1) * rows] for i in range(count)]
    table = {}
    pos = 4 + count * rows
    for index in range(count):
        in_sequence = False
        while True:
            (value,) = struct.unpack_from("<H", data, pos)
            pos += 2
            if value == TABLE_END:
                break
            if value == TABLE_SEQUENCE:
                in_sequence = True  # combining sequences name no single character
            elif not in_sequence:
                table.setdefault(value, index)
    return glyphs, table


def character_of(byte):
    """The character that code page 437 shows for a byte, as drawn on the screen."""
    if 0x01 <= byte <= 0x1F:
        return CONTROL_SYMBOLS[byte - 1]
    if byte == 0x7F:
        return HOUSE
    return bytes([byte]).decode("cp437")


def glyph_of(byte, fonts):
    """The glyph rows for a byte and the font they came from (None: blank, no font has it)."""
    if byte in (0x00, 0x20):
        return bytes(GLYPH_ROWS), "blank"
    name = character_of(byte)
    if byte in GREEK_AND_MATHS:
        name = bytes([byte]).decode("iso8859_7")
    name = SAME_SHAPE.get(name, name)
    for font_name, (glyphs, table) in fonts:
        if ord(name) in table:
            return glyphs[table[ord(name)]], font_name
    return bytes(GLYPH_ROWS), None


def comment_of(byte):
    character = character_of(byte)
    if byte == 0x00:
        return "0x00"
    if character == " ":
        return "0x20 space"
    if character == "\\":
        return "0x5C backslash"  # a backslash at a line's end would continue the comment
    if character == "\u00a0":
        return "0xFF no-break space"
    return f"0x{byte:02X} {character}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fonts", type=pathlib.Path, default=FONT_DIR)
    default_out = pathlib.Path(__file__).resolve().parent.parent / "piclib" / "font8x8.cpp"
    parser.add_argument("--out", type=pathlib.Path, default=default_out)
    args = parser.parse_args()

    fonts = [(name, load_psf1(args.fonts / name)) for name in (MAIN_FONT, FALLBACK_FONT)]
    lines = [
        "// The 8x8 screen font in code page 437 order, written by tools/make_font_table.py from the",
        f"// console fonts {MAIN_FONT} and {FALLBACK_FONT}.",
        '#include "piclib/detail/font8x8.h"',
        "",
        "const std::uint8_t font8x8[256][8] = {",
    ]
    missing = []
    for byte in range(256):
        rows, source = glyph_of(byte, fonts)
        comment = comment_of(byte)
        if source is None:
            missing.append(byte)
            comment += " (not in the fonts)"
        elif source == FALLBACK_FONT:
            comment += f" (from {FALLBACK_FONT})"
        text = ", ".join(f"0x{row:02X}" for row in rows)
        lines.append(f"    {{{text}}},  // {comment}")
    lines.append("};")
    args.out.write_text("\n".join(lines) + "\n", encoding="utf-8")
    for byte in missing:
        print(f"no glyph for 0x{byte:02X} {character_of(byte)}", file=sys.stderr)


if __name__ == "__main__":
    main()
