"""Whole runs of player: the film frames of grey2film in four greys, capture's single pictures."""
import os
import sys
import time

import desktop
import pictures
from desktop import BLACK, DARK_GREY, LIGHT_GREY, WHITE, Program
from program_runs import RunFailed, Tree

END_HINT = (400, 400, 567, 407)          # "Ende : Taste druecken"
STATUS_LINE = (230, 270, 350, 278)
PASS_PAUSE_S = 1.0


def numbered(tree, extension):
    names, number = [], 0
    while os.path.exists(tree.picture(f"bild{number:02d}{extension}")):
        names.append(f"bild{number:02d}{extension}")
        number += 1
    return names


def play(binary, root, source, answer, delay_ms, half, extension, colours_of, palette,
         status_line, desk, verdict):
    """Answers the dialogue, watches the film until every frame of a pass has been on the
    screen, and ends it with a key."""
    tree = Tree(root)
    tree.take_pictures_of(Tree.existing(source))
    frames = numbered(tree, extension)
    expected = [colours_of(tree.read(name)) for name in frames]
    player = Program(desk, binary, tree)
    seen, problems, status_seen = set(), set(), set()

    def every_frame_seen():
        screen = desk.shot(os.path.join(root, "last-player.png"))
        shown = [i for i, rows in enumerate(expected)
                 if pictures.frame_on_screen(screen, 0, half, rows)]
        if shown:
            seen.update(shown)
            if screen.colours(*END_HINT) != {BLACK, WHITE}:
                problems.add("no \"Ende : Taste druecken\" in white at (400, 400)")
            # The status line is drawn as a bar and then the text, so a screenshot may
            # fall between the two.
            status_seen.add(WHITE in screen.colours(*STATUS_LINE))
            if screen.colours(0, 0, 127, 255 if half else 479) != palette:
                problems.add(f"a frame without each of the colours {sorted(palette)}")
            if half and screen.colours(0, 256, 127, 479) != {BLACK}:
                problems.add("a half frame reaches below line 255")
        return len(seen) == len(frames)

    try:
        player.send("bild\n")
        player.wait_for_output("Datei .................: grau ..................: ")
        player.send("x" + answer)
        player.wait_for_output("Verzögerungszeit ......: ")
        player.send(f"\n   \n{delay_ms} ms\n")
        player.wait_for("every frame of the film on screen", every_frame_seen, timeout_s=20)
        player.keep_shot("playing")
        pressed = time.monotonic()
        player.send("x")
        status = player.end(timeout_s=10)
        took = time.monotonic() - pressed
    finally:
        player.kill()

    verdict.check((True in status_seen) == status_line,
                  "a status line in film mode" if not status_line else "no status line")
    for problem in sorted(problems):
        verdict.check(False, f"while playing: {problem}")
    verdict.check(status == 0, f"player ended with status {status}, not 0")
    verdict.check(player.errors() == "", f"player wrote to stderr: {player.errors()!r}")
    # A key is noticed before each frame and after the pause: one frame time plus the pause.
    verdict.check(took < delay_ms / 1000 + PASS_PAUSE_S + 1.0,
                  f"player took {took:.2f} s to end after the key")
    verdict.check("Datei .................: grau ..................: \nVerzögerungszeit ......: "
                  in player.output(), f"the grau answer was shown: {player.output()!r}")


def run(name, binaries, runs, desk, verdict):
    root = os.path.join(runs, "player-" + name)
    if name == "film":
        # Both bild00.BMP and bild00.4 are there, so player asks; J plays the half film.
        play(binaries["player"], root, os.path.join(runs, "grey2film-half"), "j", 150, True,
             ".4", lambda data: pictures.colours_of_planes(data, True),
             {BLACK, DARK_GREY, LIGHT_GREY, WHITE}, False, desk, verdict)
    elif name == "pictures":
        play(binaries["player"], root, os.path.join(runs, "grey2film-full"), "n", 100, False,
             ".BMP", lambda data: pictures.colours_of_frame(data[62:]), {BLACK, WHITE}, True,
             desk, verdict)
    else:
        raise RunFailed(f"no player run named {name}")


if __name__ == "__main__":
    sys.exit(desktop.main(run))
