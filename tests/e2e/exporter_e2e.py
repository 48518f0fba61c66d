"""bitcam-export on the pictures, series and films that the suite's programs made on the
simulated camera, its outputs read by ImageMagick as any other program would read them."""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import pictures  # noqa: E402
from program_runs import Fixtures, RunSkipped, Verdict, skip  # noqa: E402

SERIES_GREYS = [0, 128, 192, 255]                        # grey levels 0 to 3
DITHER_GREYS = [(255 * level + 4) // 9 for level in range(10)]  # dither levels 0 to 9


def identify(path, fmt):
    """ImageMagick's view of a file: one line per frame."""
    result = subprocess.run(["identify", "-format", fmt, path], capture_output=True, text=True,
                            check=True, timeout=30)
    return result.stdout.splitlines()


def png_greys(path):
    """The grey of every pixel of a picture from the top row, as ImageMagick reads it."""
    return subprocess.run(["convert", path, "-depth", "8", "gray:-"], capture_output=True,
                          check=True, timeout=30).stdout


def expected_greys(name, data):
    """The greys of the PNG of a full-frame file, each row shown twice: what the file itself
    says of each pixel (for a series, the first exposure that lit it), not what the host's
    timing during the capture would lead one to expect."""
    if name.endswith(".BMP"):
        frames = [data[62:]]

        def grey(byte, bit):
            return 255 * ((frames[0][byte] >> bit) & 1)
    elif name.endswith(".3"):
        frames = pictures.frames_of(data, False, 3)

        def grey(byte, bit):
            return SERIES_GREYS[pictures.grey_level(*frames, byte, bit)]
    else:
        frames = pictures.frames_of(data, False, 9)

        def grey(byte, bit):
            return DITHER_GREYS[pictures.dither_level(frames, byte, bit)]
    rows = []
    for row in range(len(frames[0]) // pictures.ROW_BYTES - 1, -1, -1):
        line = bytes(grey(row * pictures.ROW_BYTES + p // 8, 7 - p % 8) for p in range(128))
        rows += [line, line]
    return b"".join(rows)


def different_pixels(a, b):
    """How many pixels two pictures differ in, as ImageMagick's compare counts them."""
    result = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True,
                            text=True, timeout=30)
    return result.stderr.strip()


def broken_off(binary, film, root, check):
    """Ctrl+C in the middle of a long film: the tool dies of the signal and leaves no file."""
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    for number in range(300):
        shutil.copy(os.path.join(film, "bild00.4"), os.path.join(root, f"lang{number:02d}.4"))
    before = sorted(os.listdir(root))
    export = subprocess.Popen([binary, "--film", os.path.join(root, "lang"), "--scale", "8"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while not any(name.startswith(".") for name in os.listdir(root)):
        if export.poll() is not None or time.monotonic() > deadline:
            check(False, "the long film ended or wrote nothing before it could be broken off")
            export.kill()
            return
        time.sleep(0.01)
    export.send_signal(signal.SIGINT)
    status = export.wait(timeout=10)
    check(status == -signal.SIGINT, f"broken off, the export ended with {status}")
    left = sorted(os.listdir(root))
    check(left == before, f"broken off, the folder holds {sorted(set(left) - set(before))}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--export", required=True, help="the bitcam-export binary")
    parser.add_argument("--runs", required=True, help="folder of the runs that made the pictures")
    parser.add_argument("--needs", action="append", default=[], help="a fixture this run needs")
    args = parser.parse_args()
    try:
        Fixtures(args.runs, needs=args.needs).start()
    except RunSkipped as reason:
        skip(reason)
    if not shutil.which("identify") or not shutil.which("compare"):
        skip("ImageMagick is not installed (scripts/setup-debian installs it)")

    captured = os.path.join(args.runs, "capture-full", "bilder")  # full frames
    film = os.path.join(args.runs, "grey2film-half", "bilder")     # four half film frames
    colour = os.path.join(args.runs, "grey2bmp-full", "bilder")    # farb00.BMP of bild00.3
    out = os.path.join(args.runs, "exporter")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    verdict = Verdict()
    check = verdict.check

    def export(*options):
        result = subprocess.run([args.export, "-o", out, *options], capture_output=True,
                                text=True, timeout=60)
        check(result.returncode == 0 and result.stderr == "",
              f"bitcam-export {' '.join(options)} ended with {result.returncode}: {result.stderr!r}")
        return result.stdout.splitlines()

    singles = sorted(name for name in os.listdir(captured) if name.endswith(".BMP"))
    written = export(*(os.path.join(captured, name) for name in ["bild00.3", "bild01.9"] + singles))
    check(len(written) == 2 + len(singles), f"written: {written}")
    # Full frames with every row doubled, each pixel in the grey that the file gives it.
    for name in ["bild00.3", "bild01.9", "bild00.BMP"]:
        png = os.path.join(out, name + ".png")
        lines = identify(png, "%m %w %h\n")
        if not check(lines == ["PNG 128 512"], f"{name}.png reads as {lines}"):
            continue
        with open(os.path.join(captured, name), "rb") as file:
            expected = expected_greys(name, file.read())
        wrong = [i for i, (a, b) in enumerate(zip(png_greys(png), expected)) if a != b]
        check(not wrong, f"{name}.png: {len(wrong)} pixels in the wrong grey, the first at "
                         f"{[(i % 128, i // 128) for i in wrong[:1]]}")

    # The grey series in the same greys at the same places as grey2bmp's 16-colour picture.
    export("--square", "--force", os.path.join(captured, "bild00.3"))
    pixels = different_pixels(os.path.join(out, "bild00.3.png"), os.path.join(colour, "farb00.BMP"))
    check(pixels == "0", f"bild00.3.png differs from grey2bmp's farb00.BMP in {pixels} pixels")

    # The GIF of a film plays one pass of the player: bild00.4 to bild03.4, and loops.
    export("--film", os.path.join(film, "bild"), "--delay", "40")
    frames = identify(os.path.join(out, "bild.gif"), "%w %h %T %k\n")
    check([f.split()[:3] for f in frames] == [["128", "256", "4"]] * 3 + [["128", "256", "104"]],
          f"bild.gif frames: {frames}")
    loops = [line.strip() for line in subprocess.run(
        ["identify", "-verbose", os.path.join(out, "bild.gif")], capture_output=True, text=True,
        timeout=30).stdout.splitlines() if line.strip().startswith("Iterations:")]
    check(loops and all(line == "Iterations: 0" for line in loops), f"bild.gif loops: {loops}")

    export("--film", os.path.join(captured, "bild"), "--pictures", "--force")
    frames = identify(os.path.join(out, "bild.gif"), "%w %h\n")
    check(len(frames) == len(singles), f"picture film has {len(frames)} frames, not {len(singles)}")

    names = sorted(os.listdir(out))
    check(not any(name.startswith(".") for name in names), f"temporary files left: {names}")
    broken_off(args.export, film, os.path.join(args.runs, "exporter-break"), check)
    return verdict.report()


if __name__ == "__main__":
    sys.exit(main())
