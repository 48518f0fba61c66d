"""Runs of the real programs, shared by the end-to-end and the host tests: an Xvfb screen, a
picture tree, a started program that a run waits on and ends, and the verdict of the checks."""
import os
import shutil
import subprocess
import sys
import time

SKIP_STATUS = 77  # what CTest is told means "skipped"


class RunFailed(Exception):
    """A step of a run did not come out as expected."""


class RunSkipped(Exception):
    """A run that cannot be made on this machine; the reason is told."""


def skip(reason):
    """Ends the test as skipped, with its reason."""
    print(f"SKIP: {reason}")
    sys.exit(SKIP_STATUS)


class Fixtures:
    """The pictures that runs make for the runs after them. A run that skips leaves its reason
    in place of what it makes, so that a run needing those pictures skips too and says why
    instead of failing on files that were never made."""

    def __init__(self, runs, makes=(), needs=()):
        self.folder = os.path.join(runs, "skipped")
        self.makes, self.needs = list(makes), list(needs)

    def start(self):
        """Forgets why this run skipped before; raises RunSkipped when a run it needs skipped."""
        for name in self.makes:
            if os.path.exists(os.path.join(self.folder, name)):
                os.remove(os.path.join(self.folder, name))
        for name in self.needs:
            path = os.path.join(self.folder, name)
            if os.path.exists(path):
                with open(path) as file:
                    raise RunSkipped(f"{name} was not made: {file.read()}")

    def skip(self, reason):
        """Tells why this run skipped to the runs that need what it makes, and ends it so."""
        os.makedirs(self.folder, exist_ok=True)
        for name in self.makes:
            with open(os.path.join(self.folder, name), "w") as file:
                file.write(str(reason))
        skip(reason)


class XServer:
    """An Xvfb server on a free display, its screen 1280x960 so that the window fills it at twice
    640x480, or of another size. Without Xvfb the run is skipped. The server never resets: it
    would each time its last client leaves, and a screenshot that comes and goes while a program
    opens its window would then break the program's connection."""

    def __init__(self, size="1280x960"):
        if not shutil.which("Xvfb"):
            raise RunSkipped("Xvfb is not installed (scripts/setup-debian installs it)")
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as reply:
            number = reply.readline().strip()
        if not number:
            self.server.kill()
            raise RunFailed("Xvfb did not start")
        self.display = ":" + number

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=10)


class Tree:
    """A fresh folder with work/ (the current directory of a program) beside bilder/."""

    def __init__(self, root, with_pictures=True):
        shutil.rmtree(root, ignore_errors=True)
        self.root = root
        self.work = os.path.join(root, "work")
        self.bilder = os.path.join(root, "bilder")
        os.makedirs(self.work)
        if with_pictures:
            os.makedirs(self.bilder)

    @classmethod
    def existing(cls, root):
        """The tree that an earlier run left."""
        tree = cls.__new__(cls)
        tree.root, tree.work, tree.bilder = root, os.path.join(root, "work"), os.path.join(root, "bilder")
        if not os.path.isdir(tree.bilder):
            raise RunFailed(f"no pictures of an earlier run in {root}")
        return tree

    def picture(self, name):
        return os.path.join(self.bilder, name)

    def pictures(self):
        return sorted(os.listdir(self.bilder)) if os.path.isdir(self.bilder) else []

    def read(self, name):
        with open(self.picture(name), "rb") as file:
            return file.read()

    def put(self, name, data):
        with open(self.picture(name), "wb") as file:
            file.write(data)

    def contents(self, skip=()):
        """Every picture file's bytes, by name, but those in skip; a symbolic link (to a device,
        say) by its target."""
        found = {}
        for name in self.pictures():
            if name in skip:
                continue
            path = self.picture(name)
            found[name] = os.readlink(path) if os.path.islink(path) else self.read(name)
        return found

    def take_pictures_of(self, other, names=None):
        for name in names if names is not None else other.pictures():
            shutil.copy(other.picture(name), self.picture(name))


class ProgramRun:
    """A program started in a tree's work/. The kinds of run say how it was started and what it
    wrote (output, and what a failure tells of it); a wait polls every poll_s seconds."""

    poll_s = 0.05
    # A wait's limit tells a hung program from a slow one, and a loaded machine may run several
    # times slower than a quiet one: each limit that a run names is given this many times over.
    # A run that goes well never meets a limit, so this costs it nothing.
    patience = 3

    def __init__(self, binary, tree):
        self.name = os.path.basename(binary)
        self.tree = tree
        self.process = None

    def output(self):
        raise NotImplementedError

    def account(self):
        """What the program wrote, for a failure's message."""
        raise NotImplementedError

    def wait_for(self, what, condition, timeout_s=10):
        """Polls until condition() gives a true value while the program runs, and returns it."""
        timeout_s *= self.patience
        deadline = time.monotonic() + timeout_s
        while True:
            if self.process.poll() is not None:
                raise RunFailed(f"{self.name} ended with status {self.process.returncode} while "
                                f"waiting for {what}; {self.account()}")
            result = condition()
            if result:
                return result
            if time.monotonic() > deadline:
                raise RunFailed(f"{self.name}: no {what} within {timeout_s} s; {self.account()}")
            time.sleep(self.poll_s)

    def wait_for_output(self, text, timeout_s=10):
        self.wait_for(f"output {text!r}", lambda: text in self.output(), timeout_s)

    def wait_for_file(self, name, size, timeout_s=10):
        path = self.tree.picture(name)
        self.wait_for(f"{name} of {size} bytes",
                      lambda: os.path.exists(path) and os.path.getsize(path) == size, timeout_s)

    def end(self, timeout_s=10):
        """Waits for the program's own end and returns its exit status."""
        timeout_s *= self.patience
        try:
            return self.process.wait(timeout=timeout_s)
        except subprocess.TimeoutExpired:
            self.kill()
            raise RunFailed(f"{self.name} did not end within {timeout_s} s; {self.account()}")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class Verdict:
    """Collects the failed checks of a run, so that one run reports all of them."""

    def __init__(self):
        self.failures = []

    def check(self, condition, message):
        if not condition:
            self.failures.append(message)
        return condition

    def checker(self, row):
        """check for the row of a table: its failures are told under the row's name."""
        return lambda condition, message: self.check(condition, f"{row}: {message}")

    def run(self, step, row=None):
        """Runs step(); a failed step ends it and is told, under the row's name when one is given."""
        try:
            step()
        except RunFailed as failure:
            self.failures.append(f"{row}: {failure}" if row is not None else str(failure))

    def report(self):
        """Prints every failure, or OK; returns the exit status."""
        for failure in self.failures:
            print("FAIL:", failure)
        if not self.failures:
            print("OK")
        return 1 if self.failures else 0
