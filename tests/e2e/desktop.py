"""A virtual desktop for whole-program runs: Xvfb, a program fed through a FIFO, and screenshots."""
import os
import shutil
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from program_runs import Fixtures, ProgramRun, RunFailed, RunSkipped, Verdict, XServer  # noqa: E402

# The default VGA palette, as the screen shows colour indices.
VGA_PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
               0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
BLACK, GREEN, RED, LIGHT_GREY, DARK_GREY, YELLOW, WHITE = 0, 2, 4, 7, 8, 14, 15
OFF_PALETTE = 0xFF  # a pixel whose colour is none of the sixteen

SCREEN_WIDTH, SCREEN_HEIGHT = 640, 480


# Every palette colour's channels are 00, 55, AA or FF: a two-bit level each. The three levels
# are placed in separate bits of one byte, and a channel value off the levels sets bit 6, so the
# three bytes of a pixel add up without carries into a code that names its colour.
_LEVELS = {0x00: 0, 0x55: 1, 0xAA: 2, 0xFF: 3}
_CHANNEL_TABLES = [bytes(_LEVELS[v] << shift if v in _LEVELS else 0x40 for v in range(256))
                   for shift in (4, 2, 0)]
_CODE_TO_INDEX = bytearray([OFF_PALETTE] * 256)
for _index, _rgb in enumerate(VGA_PALETTE):
    _CODE_TO_INDEX[sum(_LEVELS[(_rgb >> (16 - 8 * c)) & 0xFF] << (4 - 2 * c) for c in range(3))] = _index
_CODE_TO_INDEX = bytes(_CODE_TO_INDEX)


def colour_indices(rgb):
    """The palette index of every pixel of RGB bytes, OFF_PALETTE where there is none."""
    total = sum(int.from_bytes(rgb[c::3].translate(_CHANNEL_TABLES[c]), "big") for c in range(3))
    return total.to_bytes(len(rgb) // 3, "big").translate(_CODE_TO_INDEX)


class Screen:
    """One screenshot of the 640x480 screen as a byte of colour index per pixel."""

    def __init__(self, width, height, rgb):
        if (width, height) != (SCREEN_WIDTH, SCREEN_HEIGHT):
            raise RunFailed(f"screenshot is {width}x{height}, not the window's 640x480")
        self.width, self.height = width, height
        self.pixels = colour_indices(rgb)

    def at(self, x, y):
        return self.pixels[y * self.width + x]

    def line(self, x0, y, count):
        """The colour indices of count pixels of line y from column x0, as bytes."""
        start = y * self.width + x0
        return self.pixels[start:start + count]

    def colours(self, x0, y0, x1, y1):
        """The set of colour indices in the box from (x0, y0) to (x1, y1), both inclusive."""
        found = set()
        for y in range(y0, y1 + 1):
            found.update(self.line(x0, y, x1 - x0 + 1))
        return found


def _add_bytes(a, b, low7, high1):
    """Byte-wise sums modulo 256 of two equally long byte strings held as integers."""
    return ((a & low7) + (b & low7)) ^ ((a ^ b) & high1)


def _unfilter(kind, line, prev, bpp):
    """Undoes a PNG row filter (sub, up, average, Paeth) against the row above."""
    if kind == 0:
        return line
    size = len(line)
    if kind in (1, 2):
        low7 = int.from_bytes(b"\x7f" * size, "big")
        high1 = int.from_bytes(b"\x80" * size, "big")
        value = int.from_bytes(line, "big")
        if kind == 2:
            value = _add_bytes(value, int.from_bytes(prev, "big"), low7, high1)
        else:
            # A running sum over the pixels to the left, in doubling steps.
            shift = 8 * bpp
            while shift < 8 * size:
                value = _add_bytes(value, value >> shift, low7, high1)
                shift *= 2
        return value.to_bytes(size, "big")
    out = bytearray(line)
    for i in range(size):
        left = out[i - bpp] if i >= bpp else 0
        up = prev[i]
        if kind == 3:
            out[i] = (out[i] + (left + up) // 2) & 0xFF
        else:
            corner = prev[i - bpp] if i >= bpp else 0
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            out[i] = (out[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
    return bytes(out)


def decode_png(data):
    """Width, height and RGB bytes of an 8-bit RGB PNG without interlacing (what xshot writes)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise RunFailed("screenshot is not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    if header[8:13] != bytes([8, 2, 0, 0, 0]):
        raise RunFailed("screenshot PNG is not 8-bit RGB without interlacing")
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, prev = [], bytes(stride)
    for y in range(height):
        start = y * (stride + 1)
        prev = _unfilter(raw[start], raw[start + 1:start + 1 + stride], prev, 3)
        rows.append(prev)
    return width, height, b"".join(rows)


class Desktop(XServer):
    """An Xvfb screen that the window fills at twice 640x480, and screenshots of it."""

    def __init__(self, xshot, scratch):
        super().__init__()
        self.xshot, self.scratch = xshot, scratch

    def shot(self, path=None):
        """A screenshot, kept as a PNG at path when one is given."""
        target = path or os.path.join(self.scratch, "shot.png")
        subprocess.run([self.xshot, target], env=dict(os.environ, DISPLAY=self.display),
                       check=True, timeout=10)
        with open(target, "rb") as file:
            return Screen(*decode_png(file.read()))


class Program(ProgramRun):
    """A program started in a tree's work/, reading its console and keys from a FIFO."""

    def __init__(self, desktop, binary, tree):
        super().__init__(binary, tree)
        self.desktop = desktop
        fifo = os.path.join(tree.root, "stdin")
        os.mkfifo(fifo)
        # Held open for writing by the run, so the program sees the end of its input only when
        # the run says so.
        read_end = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.keys = os.open(fifo, os.O_WRONLY)
        os.set_blocking(read_end, True)
        self.stdout_path = os.path.join(tree.root, "stdout.txt")
        self.stderr_path = os.path.join(tree.root, "stderr.txt")
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen([binary], cwd=tree.work, stdin=read_end, stdout=out,
                                            stderr=err,
                                            env=dict(os.environ, DISPLAY=desktop.display))
        os.close(read_end)
        self.shots = 0

    def send(self, text):
        """Types text: lines and keys as UTF-8, as a terminal would send them."""
        os.write(self.keys, text.encode("utf-8"))

    def output(self):
        with open(self.stdout_path, "rb") as file:
            return file.read().decode("utf-8", errors="replace")

    def errors(self):
        with open(self.stderr_path, "rb") as file:
            return file.read().decode("utf-8", errors="replace")

    def account(self):
        return f"console: {self.output()!r} {self.errors()!r}"

    def wait_for_screen(self, what, condition, timeout_s=10, keep=None):
        """Polls screenshots until condition(screen) holds; returns that screen, kept in the
        tree under the label keep when one is given. The last one is kept beside the tree for a
        person to look at when the wait fails."""
        last = os.path.join(self.tree.root, f"last-{self.name}.png")
        def shown():
            screen = self.desktop.shot(last)
            return screen if condition(screen) else None

        screen = self.wait_for(f"{what} in the window (last screenshot: {last})", shown,
                               timeout_s)
        if keep:
            self.shots += 1
            shutil.copy(last, os.path.join(self.tree.root, f"{self.shots:02d}-{keep}.png"))
        return screen

    def keep_shot(self, label):
        """A screenshot kept in the tree under a telling name."""
        self.shots += 1
        return self.desktop.shot(os.path.join(self.tree.root, f"{self.shots:02d}-{label}.png"))

    def end(self, timeout_s=10):
        """Waits for the program's own end, then closes its input; returns the exit status."""
        try:
            return super().end(timeout_s)
        finally:
            os.close(self.keys)


def main(run):
    """Runs run(desktop, scratch, verdict) with the command line's binaries; exit 0 on success."""
    import argparse

    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", action="append", default=[], metavar="NAME=PATH",
                        help="where a program or xshot is")
    parser.add_argument("--runs", required=True, help="folder for the runs' trees")
    parser.add_argument("--makes", action="append", default=[], help="a fixture this run makes")
    parser.add_argument("--needs", action="append", default=[], help="a fixture this run needs")
    parser.add_argument("run", help="which run")
    args = parser.parse_args()
    binaries = dict(item.split("=", 1) for item in args.bin)
    fixtures = Fixtures(args.runs, args.makes, args.needs)
    verdict = Verdict()
    try:
        fixtures.start()
        if "xshot" not in binaries:
            raise RunSkipped("the screenshot tool xshot is not built (configure with "
                             "-DBITCAM_TOOLS=ON, as the presets do)")
        with tempfile.TemporaryDirectory() as scratch:
            desktop = Desktop(binaries["xshot"], scratch)
            try:
                verdict.run(lambda: run(args.run, binaries, args.runs, desktop, verdict))
            finally:
                desktop.close()
    except RunSkipped as reason:
        fixtures.skip(reason)
    return verdict.report()
