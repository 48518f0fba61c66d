"""The picture files as an independent reader sees them, and what the screen should show of them."""
import struct

ROW_BYTES = 16
FRAME_BUFFER = 4096


def frame_size(half):
    return 2048 if half else 4096


def frames_of(data, half, count):
    size = frame_size(half)
    return [data[i * size:(i + 1) * size] for i in range(count)]


def pixel(frame, row, p):
    return (frame[row * ROW_BYTES + p // 8] >> (7 - p % 8)) & 1


def seam_faults(frame, half):
    """Rows that break the read-out correction's fill of the gap at pixels 64 to 68: 64 and 65
    repeat pixel 63, 67 and 68 repeat pixel 69, and 66 joins them where 63 and 69 agree."""
    faults = []
    for row in range(len(frame) // ROW_BYTES):
        left, right = pixel(frame, row, 63), pixel(frame, row, 69)
        gap = [pixel(frame, row, p) for p in range(64, 69)]
        if gap[0] != left or gap[1] != left or gap[3] != right or gap[4] != right or (
                left == right and gap[2] != left):
            faults.append(row)
    return faults


def single_picture_header(half):
    """The 62-byte header of a 1-bit picture, built from the BMP fields."""
    height = 128 if half else 256
    pixels = frame_size(half)
    return (b"BM" + struct.pack("<IHHI", 62 + pixels, 0, 0, 62)
            + struct.pack("<IiiHHIIiiII", 40, 128, height, 1, 1, 0, 0, 0, 0, 0, 0)
            + bytes([0, 0, 0, 0, 255, 255, 255, 0]))


COLOUR_PICTURE_PALETTE = [0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                          0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                          0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF]


def colour_picture_header(half):
    """The 118-byte header of a 16-colour picture."""
    height = 128 if half else 256
    pixels = 4 * frame_size(half)
    palette = b"".join(bytes([c & 0xFF, (c >> 8) & 0xFF, c >> 16, 0])
                       for c in COLOUR_PICTURE_PALETTE)
    return (b"BM" + struct.pack("<IHHI", 118 + pixels, 0, 0, 118)
            + struct.pack("<IiiHHIIiiII", 40, 128, height, 1, 4, 0, 0, 0, 0, 0, 0) + palette)


def grey_level(short, middle, long_, byte, bit):
    """3, 2, 1 or 0: the first exposure of the series in which the pixel is set decides."""
    for level, frame in ((3, short), (2, middle), (1, long_)):
        if (frame[byte] >> bit) & 1:
            return level
    return 0


def dither_level(frames, byte, bit):
    """9 to 0: the earlier the exposure of a dither series that first set the pixel, the higher;
    0 where none did."""
    for index, frame in enumerate(frames):
        if (frame[byte] >> bit) & 1:
            return len(frames) - index
    return 0


SCREEN_COLOUR_OF_LEVEL = [0, 8, 7, 15]  # on the default palette: black, dark, light, white
PICTURE_INDEX_OF_LEVEL = [0, 7, 8, 15]  # in the 16-colour picture's palette


def colour_picture_pixels(series, half):
    """The 16-colour picture's pixel bytes for a grey series, pixel by pixel."""
    short, middle, long_ = frames_of(series, half, 3)
    out = bytearray()
    for byte in range(frame_size(half)):
        indices = [PICTURE_INDEX_OF_LEVEL[grey_level(short, middle, long_, byte, bit)]
                   for bit in range(7, -1, -1)]
        out.extend((indices[k] << 4) | indices[k + 1] for k in range(0, 8, 2))
    return bytes(out)


def film_frame(series, half):
    """The four plane images of a grey series: bit k of each pixel's screen colour in plane k."""
    short, middle, long_ = frames_of(series, half, 3)
    planes = [bytearray(frame_size(half)) for _ in range(4)]
    for byte in range(frame_size(half)):
        for bit in range(7, -1, -1):
            colour = SCREEN_COLOUR_OF_LEVEL[grey_level(short, middle, long_, byte, bit)]
            for k in range(4):
                planes[k][byte] |= ((colour >> k) & 1) << bit
    return b"".join(bytes(plane) for plane in planes)


def colours_of_planes(planes, half):
    """The screen colour of every pixel of a film frame, as rows of 128 bytes from row 0 up."""
    size = frame_size(half)
    images = [planes[k * size:(k + 1) * size] for k in range(4)]
    return [bytes(sum(pixel(images[k], row, p) << k for k in range(4)) for p in range(128))
            for row in range(size // ROW_BYTES)]


def colours_of_frame(frame):
    """White and black of a plain frame, as rows of 128 colour bytes from row 0 up."""
    return [bytes(15 * pixel(frame, row, p) for p in range(128))
            for row in range(len(frame) // ROW_BYTES)]


def shown_rows(half):
    """Which frame row each scan line of a shown frame holds, from line 0 down: rows 255 to 16
    of a full frame, 127 to 0 of a half one, each on two lines."""
    top, count = (127, 128) if half else (255, 240)
    return [top - line // 2 for line in range(2 * count)]


def composite_rows(half):
    """Which frame row each scan line of the camera's four-level picture holds, as a dict: row r
    on lines 478 - 2r and 479 - 2r (full, rows 0 to 239), 256 - 2r and 257 - 2r (half)."""
    bottom, count = (256, 128) if half else (478, 240)
    lines = {}
    for row in range(count):
        lines[bottom - 2 * row] = row
        lines[bottom - 2 * row + 1] = row
    return lines


def screen_mismatches(screen, x0, rows_by_line, colour_rows):
    """Lines of the screen whose 128 pixels from column x0 differ from the expected rows."""
    return [line for line, row in rows_by_line
            if screen.line(x0, line, 128) != colour_rows[row]]


def frame_on_screen(screen, x0, half, colour_rows):
    """True when the screen shows the frame's rows from line 0 down at column x0."""
    return not screen_mismatches(screen, x0, enumerate(shown_rows(half)), colour_rows)
