#!/usr/bin/env python3
"""Job control in the live view: each stop (TSTP as Ctrl+Z makes it, TTIN, TTOU) gives the
shell its terminal back as it was found, field by field, while the program is stopped; the
continue sets the single-key mode again, and the program goes on to a normal end. Continued
behind the shell (bg), it leaves the terminal alone until it is in front again (fg).

Usage: job_control.py CAPTURE GREY2BMP GREY2FILM PLAYER"""
import os
import signal
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostrun  # noqa: E402
from signals import differences  # noqa: E402


# What a shell with job control does for a job in front: the program in a process group of its
# own, the terminal's foreground group, with the shell in the same session in another one. A
# stop is only ever carried out in such a group: the kernel drops it in an orphaned group, as a
# program that is a session's leader would be. USR1 to the shell is its bg (the terminal to the
# shell, the job continued behind it), USR2 its fg (the terminal to the job, which continues).
SHELL = """#!{python}
import os, signal, sys
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
def continued(group):
    os.tcsetpgrp(0, group)
    os.kill(program, signal.SIGCONT)
signal.signal(signal.SIGUSR1, lambda *_: continued(os.getpgrp()))
signal.signal(signal.SIGUSR2, lambda *_: continued(program))
program = os.fork()
if program != 0:
    with open("job.pid", "w") as job:
        job.write(str(program))
if program == 0:
    os.setpgid(0, 0)
    os.tcsetpgrp(0, os.getpid())
    for reset in (signal.SIGTTOU, signal.SIGUSR1, signal.SIGUSR2):
        signal.signal(reset, signal.SIG_DFL)
    os.execv({binary!r}, [{binary!r}])
while True:
    pid, status = os.waitpid(program, 0)
    if os.WIFEXITED(status):
        sys.exit(os.WEXITSTATUS(status))
    if os.WIFSIGNALED(status):
        sys.exit(128 + os.WTERMSIG(status))
"""


def job_shell(binary, scratch):
    path = os.path.join(scratch, "shell.py")
    with open(path, "w") as shell:
        shell.write(SHELL.format(python=sys.executable, binary=binary))
    os.chmod(path, 0o755)
    return path


def job_of(run):
    """The pid of the job that the shell started, as the shell wrote it down."""
    path = os.path.join(run.tree.work, "job.pid")
    return int(run.wait_for("the job's pid", lambda: os.path.exists(path) and open(path).read()))


def state(pid):
    """The process's state letter: T while stopped."""
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()[0]


def check_row(row, binaries, screen, scratch, check):
    stop, behind = row
    tree = hostrun.Tree(os.path.join(scratch, "tree"))
    run = hostrun.TerminalRun(job_shell(binaries["capture"], scratch), tree, screen.display)
    try:
        run.wait_for_output("Datei")
        run.type("\n")
        run.wait_for_output("(H)alb")
        run.type("V\n")
        run.wait_for_key_mode()
        pid = job_of(run)
        if stop == signal.SIGTSTP:
            run.type("\x1a")  # Ctrl+Z, the terminal's suspend character
        else:
            os.kill(pid, stop)
        run.wait_for("the stop", lambda: state(pid) == "T")
        changed = differences(run.found, termios.tcgetattr(run.slave))
        check(not changed, "terminal while stopped not as found: " + "; ".join(changed))
        if behind:
            os.kill(run.process.pid, signal.SIGUSR1)
            run.wait_for("the continue behind the shell", lambda: state(pid) != "T")
            time.sleep(0.3)
            changed = differences(run.found, termios.tcgetattr(run.slave))
            check(not changed, "terminal set from behind the shell: " + "; ".join(changed))
            os.kill(run.process.pid, signal.SIGUSR2)
        else:
            os.kill(pid, signal.SIGCONT)
        run.wait_for_key_mode()
        run.type(" ")
        run.wait_for_file("bild00.BMP", 4158)
        run.type("E")
        run.wait_for_line_mode()
        run.type("\n")
        status = run.end()
        check(status == 0, f"status {status}; terminal: {run.output()!r}")
        check(run.terminal_as_found(), "terminal not as found after the end")
    finally:
        run.close()


def main():
    rows = [(f"{signal.Signals(stop).name} in capture's live view", (stop, False))
            for stop in (signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU)]
    rows.append(("Ctrl+Z in capture's live view, bg, then fg", (signal.SIGTSTP, True)))
    hostrun.check_rows("job-control-", rows, check_row)


if __name__ == "__main__":
    main()
