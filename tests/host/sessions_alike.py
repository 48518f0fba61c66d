#!/usr/bin/env python3
"""One session, however it is started: the bare program under C, under a German UTF-8 and a German
ISO-8859-1 locale, and as bitcam PROGRAM and bitcam-PROGRAM, gives the same standard output, the
same files and the same status. Only the host's own lines on standard error follow the locale
(German under both German locales);
under C the launcher's runs give the bare program's standard error too.

Usage: sessions_alike.py BITCAM"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hostrun import Verdict, skip  # noqa: E402

LOCALES = (("de_DE", "UTF-8"), ("de_DE", "ISO-8859-1"))


def series(seed):
    return bytes((seed * 7 + i * 13) % 256 for i in range(12288))


# (name, program, the picture folder's files before, piped input)
SESSIONS = [
    ("grey2film converts two series", "grey2film",
     {"grau00.3": series(1), "grau01.3": series(2)}, b"grau\n\n"),
    ("grey2film, a name that Linux cannot hold", "grey2film", {}, b"x/y\n"),
    ("grey2film, a missing series named with an umlaut", "grey2film", {}, "Bär\n".encode()),
    ("player, its input ending in the film", "player",
     {"film00.4": series(3) + series(4)[:4096], "film01.4": series(5) + series(6)[:4096]},
     b"film\n0\n"),
]


def make_locales(folder):
    for language, charset in LOCALES:
        try:
            subprocess.run(["localedef", "-i", language, "-f", charset,
                            os.path.join(folder, f"{language}.{charset}")],
                           check=True, capture_output=True)
        except (OSError, subprocess.CalledProcessError):
            skip(f"localedef cannot make {language}.{charset} (the package locales is missing)")


def files_of(folder):
    return {name: open(os.path.join(folder, name), "rb").read()
            for name in sorted(os.listdir(folder))}


def run(command, home, files, stdin, locale, cwd):
    pictures = os.path.join(home, "bitcam", "bilder")
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(pictures)
    os.makedirs(os.path.join(home, "bitcam", "work"))
    for name, data in files.items():
        with open(os.path.join(pictures, name), "wb") as out:
            out.write(data)
    environment = dict(os.environ, HOME=home, LANG=locale, LC_ALL="", LANGUAGE="",
                       SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    environment.pop("BITCAM_HOME", None)
    done = subprocess.run(command, input=stdin, capture_output=True, env=environment,
                          cwd=cwd or os.path.join(home, "bitcam", "work"), timeout=60)
    return done.returncode, done.stdout, done.stderr, files_of(pictures)


def main():
    bitcam = os.path.abspath(sys.argv[1])
    programs = os.path.join(os.path.dirname(bitcam), "..", "lib", "bitcam")
    scratch = tempfile.mkdtemp(prefix="bitcam sessions ")
    verdict = Verdict()
    try:
        make_locales(scratch)
        os.environ["LOCPATH"] = scratch
        home = os.path.join(scratch, "home")
        for name, program, files, stdin in SESSIONS:
            bare = [os.path.join(programs, program)]
            starts = [("the bare program under C", bare, "C", None)]
            starts += [(f"the bare program under {language}.{charset}", bare,
                        f"{language}.{charset}", None) for language, charset in LOCALES]
            starts += [("bitcam " + program, [bitcam, program], "C", "/"),
                       ("bitcam-" + program, [bitcam + "-" + program], "C", "/")]
            reference = None
            for start, command, locale, cwd in starts:
                check = verdict.checker(f"{name}, {start}")
                status, out, err, after = run(command, home, files, stdin, locale, cwd)
                if reference is None:
                    reference = (status, out, err, after)
                    check(out != b"", f"no dialogue: status {status}, standard error {err!r}")
                    continue
                check(status == reference[0], f"status {status}, not {reference[0]}")
                check(out == reference[1], f"standard output {out!r}, not {reference[1]!r}")
                check(after == reference[3],
                      f"files {sorted(after)}, not {sorted(reference[3])} or their bytes differ")
                if locale == "C":
                    check(err == reference[2], f"standard error {err!r}, not {reference[2]!r}")
                else:  # the host's lines in German, as many as in English
                    check(err.count(b"\n") == reference[2].count(b"\n") and
                          (err != reference[2]) == (reference[2] != b""),
                          f"standard error {err!r} against {reference[2]!r}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(verdict.report())


if __name__ == "__main__":
    main()
