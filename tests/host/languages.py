#!/usr/bin/env python3
"""The texts the suite adds follow the locale, the dialogue does not: under a German and an
English locale, a program's --help, the bitcam command's help, a host line on standard error
and the export tool's messages come in that language, while the dialogue is the same German bytes under both.

Usage: languages.py BITCAM"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hostrun import Verdict, skip  # noqa: E402

# Per locale: the help's first word, the host's line after a name that Linux cannot hold, and
# the export tool's message for a file that is missing.
LANGUAGES = {
    "de_DE.UTF-8": ("Aufruf:", "Kein Dateiname unter Linux enthält einen Schrägstrich",
                    "bitcam-export: weg00.3: Datei nicht gefunden\n"),
    "en_US.UTF-8": ("Usage:", "No file name on Linux holds a slash",
                    "bitcam-export: weg00.3: file not found\n"),
}


def make_locales(folder):
    for name in LANGUAGES:
        language = name.split(".")[0]
        try:
            subprocess.run(["localedef", "-i", language, "-f", "UTF-8",
                            os.path.join(folder, name)], check=True, capture_output=True)
        except (OSError, subprocess.CalledProcessError):
            skip(f"localedef cannot make {name} (the package locales is missing)")


def run(command, environment, stdin=b""):
    done = subprocess.run(command, input=stdin, capture_output=True, env=environment, timeout=60)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def main():
    bitcam = os.path.abspath(sys.argv[1])
    scratch = tempfile.mkdtemp(prefix="bitcam languages ")
    verdict = Verdict()
    try:
        make_locales(scratch)
        dialogues = {}
        for name, (usage, host_line, export_message) in LANGUAGES.items():
            check = verdict.checker(name)
            environment = dict(os.environ, LOCPATH=scratch, LANG=name, LC_ALL="", LANGUAGE="",
                               BITCAM_HOME=os.path.join(scratch, "home"),
                               SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
            for command in (["bitcam-grey2film", "--help"], ["bitcam", "--help"]):
                status, out, _ = run([os.path.join(os.path.dirname(bitcam), command[0]),
                                      *command[1:]], environment)
                check(status == 0 and out.startswith(usage), f"{command}: {out[:80]!r}")
            status, out, err = run([os.path.join(os.path.dirname(bitcam), "bitcam-grey2film")],
                                   environment, b"x/y\n")
            check(status == 3 and host_line in err, f"status {status}, standard error {err!r}")
            status, _, err = run([os.path.join(os.path.dirname(bitcam), "bitcam-export"),
                                  os.path.join(scratch, "weg00.3")], environment)
            check(status == 1 and err.endswith(export_message.replace("weg00.3", os.path.join(
                scratch, "weg00.3"))), f"export: status {status}, standard error {err!r}")
            dialogues[name] = out
        german, english = dialogues.values()
        verdict.check("von welchen Dateien (NAME ohne Nummer)" in german,
                      f"the dialogue is not German: {german!r}")
        verdict.check(german == english,
                      f"the dialogue differs between the locales: {german!r} and {english!r}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(verdict.report())


if __name__ == "__main__":
    main()
