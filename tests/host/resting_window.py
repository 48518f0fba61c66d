#!/usr/bin/env python3
"""A window with nothing new to show sleeps: while grey2film waits for Enter after its film
frame, its own threads (the program's and the window's) wake no more than a few times a second,
where a window that looked at its events now and then woke a hundred times.

Usage: resting_window.py CAPTURE GREY2BMP GREY2FILM PLAYER"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostrun  # noqa: E402

SERIES_BYTES = 3 * 4096
LOOK_S = 1.0
LOOKS = 3
MOST_WAKES = 5  # in a look: an expose or a focus change of the desktop, never a timer


def own_wakes(pid, name):
    """The voluntary context switches so far of the process's threads that carry its own name;
    SDL's sound threads name themselves."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as comm:
                if comm.read().strip() != name[:15]:
                    continue
            with open(f"/proc/{pid}/task/{task}/status") as status:
                for line in status:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except FileNotFoundError:
            continue  # a thread that ended meanwhile
    return total


def main():
    grey2film = sys.argv[3]
    verdict = hostrun.Verdict()
    try:
        screen = hostrun.XServer()
    except hostrun.RunSkipped as reason:
        hostrun.skip(reason)
    try:
        tree = hostrun.Tree(tempfile.mkdtemp(prefix="resting-window-"))
        tree.put("rest00.3", bytes(range(256)) * (SERIES_BYTES // 256))
        env = dict(os.environ, DISPLAY=screen.display, SDL_AUDIODRIVER="dummy")
        env.pop("WAYLAND_DISPLAY", None)
        program = subprocess.Popen([grey2film], cwd=tree.work, env=env, stdin=subprocess.PIPE,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            program.stdin.write(b"rest\n")
            program.stdin.flush()
            deadline = time.monotonic() + 30
            while not (os.path.exists(tree.picture("rest00.4")) and
                       os.path.getsize(tree.picture("rest00.4")) == 4 * 4096):
                verdict.check(time.monotonic() < deadline and program.poll() is None,
                              "no film frame rest00.4")
                if verdict.failures:
                    break
                time.sleep(0.05)
            if not verdict.failures:
                # A look may still meet the tone's wait or a loaded machine's late start of the
                # wait for Enter; a window that wakes by the clock wakes in every look.
                woken = []
                while len(woken) < LOOKS and (not woken or min(woken) > MOST_WAKES):
                    before = own_wakes(program.pid, "grey2film")
                    time.sleep(LOOK_S)
                    woken.append(own_wakes(program.pid, "grey2film") - before)
                verdict.check(min(woken) <= MOST_WAKES,
                              f"woke {woken} times in looks of {LOOK_S} s with nothing to show")
            program.stdin.write(b"\n")
            program.stdin.close()
            status = program.wait(timeout=30)
            verdict.check(status == 0, f"status {status}")
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()
            shutil.rmtree(tree.root, ignore_errors=True)
    finally:
        screen.close()
    return verdict.report()


if __name__ == "__main__":
    sys.exit(main())
