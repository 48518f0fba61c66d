"""Whole runs of capture on the simulated camera: live view, single pictures, grey and dither series."""
import os
import sys
import time

import desktop
import pictures
from desktop import BLACK, DARK_GREY, GREEN, LIGHT_GREY, WHITE, YELLOW, Program
from program_runs import RunFailed, Tree

HELP_TITLE = (230, 35, 341, 42)          # "Tastenbelegung"
HELP = (230, 35, 639, 207)               # from "Tastenbelegung" to "<E> : Programmende"
EXPOSURE_VALUE = (440, 220, 479, 227)    # the exposure time, right-aligned in five characters
CONTRAST_VALUE = (370, 230, 409, 237)    # "1.400"
SERIES_TEXT = (250, 250, 369, 257)       # "Speichern (J/N)" and the exposure numbers
QUESTION_END = (362, 250, 369, 257)      # its ")", where the exposure label has its red digit
STATUS_LINE = (230, 270, 350, 278)
END_PROMPT = (440, 300, 551, 307)        # "Return drücken"


def live_view_shown(half):
    """The help in white, the values in their colours, and a live picture in black and white in
    columns 0 to 127 (half frames leave the lines below 256 black)."""
    picture_lines = 255 if half else 479

    def shown(screen):
        picture = screen.colours(0, 0, 127, picture_lines)
        below = screen.colours(0, 256, 127, 479) if half else {BLACK}
        return (WHITE in screen.colours(*HELP_TITLE) and screen.colours(*HELP) == {BLACK, WHITE}
                and screen.colours(*EXPOSURE_VALUE) == {BLACK, GREEN}
                and screen.colours(*CONTRAST_VALUE) == {BLACK, YELLOW}
                and picture == {BLACK, WHITE} and below == {BLACK})
    return shown


def question_shown(screen):
    return (screen.colours(*SERIES_TEXT) == {BLACK, WHITE}
            and screen.colours(*QUESTION_END) == {BLACK, WHITE})


def question_gone(screen):
    return screen.colours(*SERIES_TEXT) == {BLACK}


def start(capture, mode_answers, half):
    """Answers the dialogue (an empty name line gives the name bild) and waits for the live view."""
    capture.send("\n")
    capture.wait_for_output("Datei (max. 5 Zeichen) .: (H)alb- oder (V)ollbild : ")
    for answer in mode_answers:
        capture.send(answer + "\n")
    return capture.wait_for_screen("live view with its help", live_view_shown(half))


def take_grey_series(capture, key, answer, timeout_s=10):
    """Starts a grey series and answers its question; returns the four-level picture it showed."""
    capture.send(key)
    screen = capture.wait_for_screen("store question of the grey series", question_shown,
                                     timeout_s, keep="grey-series")
    capture.send(answer)
    capture.wait_for_screen("store question erased", question_gone)
    return screen


def quit_capture(capture, verdict):
    capture.send("E")
    capture.wait_for_screen("green end prompt",
                            lambda s: s.colours(*END_PROMPT) == {BLACK, GREEN})
    capture.keep_shot("end")
    capture.send("\n")
    status = capture.end()
    verdict.check(status == 0, f"capture ended with status {status}, not 0")
    # Standard error holds the one line that names the camera in use, and nothing else.
    said = capture.errors().splitlines()
    camera_lines = ("capture: the simulated camera", "capture: the camera on ")
    verdict.check(len(said) == 1 and said[0].startswith(camera_lines),
                  f"capture wrote to stderr: {capture.errors()!r}")
    verdict.check(not os.listdir(capture.tree.work), "capture left files in its own folder")


def settled_pictures(capture, quiet_s=0.6):
    """The list of pictures once it has stopped growing for quiet_s."""
    seen, since = capture.tree.pictures(), time.monotonic()
    while time.monotonic() - since < quiet_s:
        time.sleep(capture.poll_s)
        now = capture.tree.pictures()
        if now != seen:
            seen, since = now, time.monotonic()
    return seen


def check_frames(verdict, name, data, half, count):
    """Size and seam of every frame; the last frame of a series must be brighter than the first
    (the simulated scene's gradients light more cells the longer they are exposed). Only the
    ends are held against each other: the exposures are timed on the host's clock, and a stall
    of the host lengthens one; between the ends lies the whole ladder, twice the shortest."""
    size = pictures.frame_size(half)
    if not verdict.check(len(data) == count * size,
                         f"{name} is {len(data)} bytes, not {count} frames of {size}"):
        return
    frames = pictures.frames_of(data, half, count)
    for index, frame in enumerate(frames):
        faults = pictures.seam_faults(frame, half)
        verdict.check(not faults, f"{name} frame {index}: seam gap not filled in rows {faults[:8]}")
    if count > 1:
        bright = [sum(bin(byte).count("1") for byte in frame) for frame in frames]
        verdict.check(bright[0] < bright[-1], f"{name}: bright pixels per frame {bright} do not "
                                              f"rise with the exposure")


def check_single_pictures(verdict, tree, count, half):
    for number in range(count):
        name = f"bild{number:02d}.BMP"
        with open(tree.picture(name), "rb") as file:
            data = file.read()
        header = pictures.single_picture_header(half)
        verdict.check(data[:62] == header, f"{name}: header {data[:62].hex()} is not {header.hex()}")
        check_frames(verdict, name, data[62:], half, 1)


def check_composite(verdict, name, screen, series, half):
    """The four-level picture shown at the store question is the series that was stored."""
    colour_rows = pictures.colours_of_planes(pictures.film_frame(series, half), half)
    wrong = pictures.screen_mismatches(screen, 0, sorted(pictures.composite_rows(half).items()),
                                       colour_rows)
    verdict.check(not wrong, f"four-level picture of {name} differs on screen lines {wrong[:8]}")
    greys = screen.colours(0, 0, 127, 479)
    verdict.check(greys >= {BLACK, DARK_GREY, LIGHT_GREY, WHITE},
                  f"four-level picture of {name} shows only the colours {sorted(greys)}")


def full_frames(binary, root, desk, verdict):
    """Every key that stores: space, the automatic mode, g with J and N, 9, and v."""
    tree = Tree(root)
    capture = Program(desk, binary, tree)
    try:
        start(capture, ["x", "V"], half=False)
        verdict.check(capture.output().count("(H)alb- oder (V)ollbild : ") == 2,
                      f"mode question not asked again after x: {capture.output()!r}")
        capture.keep_shot("live")

        capture.send(" ")
        capture.wait_for_file("bild00.BMP", 4158)
        capture.wait_for_screen("status line with the picture's name",
                                lambda screen: WHITE in screen.colours(*STATUS_LINE))
        capture.send("Ä")
        capture.wait_for_file("bild03.BMP", 4158)
        capture.send("Ö")
        singles = [name for name in settled_pictures(capture) if name.endswith(".BMP")]

        composites = {"bild00.3": take_grey_series(capture, "g", "J")}
        capture.wait_for_file("bild00.3", 12288)
        capture.send("9")
        capture.wait_for_file("bild01.9", 36864)

        started = time.monotonic()
        composites["bild02.3"] = take_grey_series(capture, "v", "j", timeout_s=20)
        waited = time.monotonic() - started
        verdict.check(waited >= 6.0, f"self-timer series came after {waited:.2f} s, not 6 s")
        capture.wait_for_file("bild02.3", 12288)

        take_grey_series(capture, "g", "N")
        composites["bild03.3"] = take_grey_series(capture, "g", "J")
        capture.wait_for_file("bild03.3", 12288)
        quit_capture(capture, verdict)
    finally:
        capture.kill()

    expected_singles = [f"bild{n:02d}.BMP" for n in range(len(singles))]
    verdict.check(singles == expected_singles, f"single pictures {singles}")
    verdict.check(tree.pictures() == sorted(expected_singles + list(composites) + ["bild01.9"]),
                  f"picture directory holds {tree.pictures()}; the automatic mode went on "
                  f"after Ö, or N stored a series")
    check_single_pictures(verdict, tree, len(singles), half=False)
    for name, screen in composites.items():
        check_frames(verdict, name, tree.read(name), False, 3)
        check_composite(verdict, name, screen, tree.read(name), False)
    check_frames(verdict, "bild01.9", tree.read("bild01.9"), False, 9)


def half_frames(binary, root, desk, verdict):
    """Half frames: a single picture and a run of grey series for a film."""
    tree = Tree(root)
    capture = Program(desk, binary, tree)
    composites = {}
    try:
        start(capture, ["halb"], half=True)
        capture.send(" ")
        capture.wait_for_file("bild00.BMP", 2110)
        for number in range(4):
            name = f"bild{number:02d}.3"
            composites[name] = take_grey_series(capture, "g", "J")
            capture.wait_for_file(name, 6144)
        quit_capture(capture, verdict)
    finally:
        capture.kill()

    verdict.check(tree.pictures() == ["bild00.3", "bild00.BMP", "bild01.3", "bild02.3",
                                      "bild03.3"], f"picture directory holds {tree.pictures()}")
    check_single_pictures(verdict, tree, 1, half=True)
    for name, screen in composites.items():
        check_frames(verdict, name, tree.read(name), True, 3)
        check_composite(verdict, name, screen, tree.read(name), True)


def no_picture_directory(binary, root, desk, verdict):
    """Without ../bilder the first store ends the program with DOS error 3."""
    tree = Tree(root, with_pictures=False)
    capture = Program(desk, binary, tree)
    try:
        start(capture, ["V"], half=False)
        capture.send(" ")
        status = capture.end()
    finally:
        capture.kill()
    console = capture.output() + capture.errors()
    verdict.check(status == 3, f"capture ended with status {status}, not 3")
    verdict.check("Runtime error 003 at " in console, f"no run-time error 003 report: {console!r}")
    verdict.check(not os.path.exists(tree.bilder) and not os.listdir(tree.work),
                  "the picture directory or a file was made")


RUNS = {"full": full_frames, "half": half_frames, "no-picture-dir": no_picture_directory}


def run(name, binaries, runs, desk, verdict):
    if name not in RUNS:
        raise RunFailed(f"no capture run named {name}")
    RUNS[name](binaries["capture"], os.path.join(runs, "capture-" + name), desk, verdict)


if __name__ == "__main__":
    sys.exit(desktop.main(run))
