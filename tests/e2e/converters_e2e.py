"""Whole runs of grey2bmp and grey2film over the grey series that capture stored."""
import os
import sys

import desktop
import pictures
from desktop import BLACK, DARK_GREY, LIGHT_GREY, WHITE, Program
from program_runs import RunFailed, Tree

END_PROMPT = (440, 300, 551, 307)        # "Return drücken"
STATUS_LINE = (230, 270, 350, 278)
OUTPUT_NAME_QUESTION = "bildnn.BMP existiert bereits.\nÜberschreiben ? "


def end_prompt_shown(screen):
    return screen.colours(*END_PROMPT) == {BLACK, WHITE}


def new_pictures(tree, before):
    return sorted(set(tree.pictures()) - set(before))


def finish(program, verdict, label):
    """Waits for the end prompt, keeps that screen, and ends the program with Enter."""
    screen = program.wait_for_screen("end prompt in white", end_prompt_shown, keep=label)
    program.send("\n")
    status = program.end()
    verdict.check(status == 0, f"{program.name} ended with status {status}, not 0")
    verdict.check(program.errors() == "", f"{program.name} wrote to stderr: {program.errors()!r}")
    verdict.check(not os.listdir(program.tree.work), f"{program.name} left files in its folder")
    return screen


def converted_series(tree):
    """The grey series a run converts: 00, 01, ... passing over the numbers of dither series, up
    to the first number with neither file."""
    names, number = [], 0
    while True:
        name = f"bild{number:02d}"
        if os.path.exists(tree.picture(name + ".3")):
            names.append(name)
        elif not os.path.exists(tree.picture(name + ".9")):
            return names
        number += 1


def capture_tree(runs, source):
    return Tree.existing(os.path.join(runs, f"capture-{source}"))


def convert(binary, runs, source, steps, heading, desk, verdict):
    """Runs a converter on the series of "bild" in a copy of capture's pictures: after each
    console text of steps it types the keys that go with it, then it ends the run at the
    end prompt. Returns the tree, the pictures before the run, the series and the last screen."""
    name = os.path.basename(binary)
    tree = Tree(os.path.join(runs, f"{name}-{source}"))
    tree.take_pictures_of(capture_tree(runs, source))
    before, series = tree.pictures(), converted_series(tree)
    program = Program(desk, binary, tree)
    try:
        program.send("bild\n")
        for text, keys in steps:
            program.wait_for_output(text)
            program.send(keys)
        screen = finish(program, verdict, "end")
    finally:
        program.kill()
    console = program.output()
    verdict.check(heading + "\n\nvon welchen Dateien (NAME ohne Nummer): " in console,
                  f"start dialogue not as expected: {console!r}")
    return tree, before, series, screen, console


def grey2bmp(binary, runs, source, half, steps, out_name, desk, verdict):
    tree, before, series, screen, console = convert(
        binary, runs, source, steps,
        "Generierung von Bitmap-Dateien aus .3 - Files\nzur Weiterbearbeitung.", desk, verdict)
    verdict.check("X" not in console, f"an ignored key was shown: {console!r}")
    outputs = [out_name + name[4:] + ".BMP" for name in series]
    made = new_pictures(tree, before)
    verdict.check(made == sorted(set(outputs) - set(before)), f"grey2bmp made {made}")
    for name in before:
        if name not in outputs:
            verdict.check(tree.read(name) == capture_tree(runs, source).read(name),
                          f"{name} was changed")
    for name, output in zip(series, outputs):
        data, seriesData = tree.read(output), tree.read(name + ".3")
        verdict.check(data[:118] == pictures.colour_picture_header(half),
                      f"{output}: header {data[:118].hex()}")
        verdict.check(data[118:] == pictures.colour_picture_pixels(seriesData, half),
                      f"{output}: pixels differ from the grey levels of {name}.3")

    # The three frames of the last series side by side, white on black.
    last = pictures.frames_of(tree.read(series[-1] + ".3"), half, 3)
    for index, frame in enumerate(last):
        verdict.check(pictures.frame_on_screen(screen, 128 * index, half,
                                               pictures.colours_of_frame(frame)),
                      f"frame {index + 1} of {series[-1]}.3 is not shown at column {128 * index}")
    shown = screen.colours(0, 0, 383, 255 if half else 479)
    verdict.check(shown == {BLACK, WHITE}, f"the frames show the colours {sorted(shown)}")
    if half:
        verdict.check(screen.colours(0, 256, 383, 269) == {BLACK}, "frames run past line 255")
        verdict.check(WHITE in screen.colours(*STATUS_LINE), "no status line below the frames")


def grey2film(binary, runs, source, half, desk, verdict):
    tree, before, series, screen, _ = convert(
        binary, runs, source, [],
        "Generierung von .4 Dateien aus .3 - Files\nfür Filme mit 4 Graustufen.", desk, verdict)
    made = new_pictures(tree, before)
    verdict.check(made == [name + ".4" for name in series], f"grey2film made {made}")
    for name in series:
        film = tree.read(name + ".4")
        verdict.check(film == pictures.film_frame(tree.read(name + ".3"), half),
                      f"{name}.4 ({len(film)} bytes) differs from the grey levels of {name}.3")
    shown = pictures.colours_of_planes(pictures.film_frame(tree.read(series[-1] + ".3"), half),
                                       half)
    verdict.check(pictures.frame_on_screen(screen, 0, half, shown),
                  f"the window does not show the film frame {series[-1]}.4")
    greys = screen.colours(0, 0, 127, 255 if half else 479)
    verdict.check(greys == {BLACK, DARK_GREY, LIGHT_GREY, WHITE},
                  f"the film frame shows the colours {sorted(greys)}, not the four greys")


def run(name, binaries, runs, desk, verdict):
    cases = {
        # bild00.BMP, a single picture, is there: x is ignored, N asks for another name.
        "grey2bmp-full": lambda: grey2bmp(binaries["grey2bmp"], runs, "full", False,
                                          [(OUTPUT_NAME_QUESTION, "xn"),
                                           ("? NDateiname : ", "farb\n")],
                                          "farb", desk, verdict),
        # J overwrites the single pictures of the same name.
        "grey2bmp-half": lambda: grey2bmp(binaries["grey2bmp"], runs, "half", True,
                                          [(OUTPUT_NAME_QUESTION, "j"), ("? J", "")],
                                          "bild", desk, verdict),
        "grey2film-full": lambda: grey2film(binaries["grey2film"], runs, "full", False, desk,
                                            verdict),
        "grey2film-half": lambda: grey2film(binaries["grey2film"], runs, "half", True, desk,
                                            verdict),
    }
    if name not in cases:
        raise RunFailed(f"no converter run named {name}")
    cases[name]()


if __name__ == "__main__":
    sys.exit(desktop.main(run))
