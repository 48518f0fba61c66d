"""The camera port on a real kernel: a guest with Debian's own kernel and parallel port drivers,
an emulated ISA port at 0x278, and the project's port code run inside it.

    vm_guest.py port   [--cache DIR] --work DIR --bin NAME=PATH...
    vm_guest.py camera [--cache DIR] --work DIR --bin NAME=PATH...

port: nothing on the emulated port. camera: the simulated camera behind it, served by
vm_camera_port; the picture that capture stores in the guest is held against the one that
vm_reference_picture takes in process. The guest's whole log is kept in the work folder.
"""
import argparse
import base64
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import pictures  # noqa: E402
import guest_kernel  # noqa: E402
from program_runs import SKIP_STATUS, Verdict  # noqa: E402
from program_runs import RunSkipped as Skip  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
QEMU = "qemu-system-x86_64"
GUEST_SECONDS = 150     # the longest a guest may run before it counts as hung
HELD_AT_MS = 2000       # the simulated scene, held still with the ball in the middle
EXPOSURE_US = 100_000   # capture's exposure time at its start
LEAST_AGREEMENT = 0.95  # of the pixels of the guest's picture and the one taken in process


def run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


# The initramfs: busybox, the modules, the init script, and the project's binaries with the
# shared libraries they load.

def shared_libraries(binary):
    """The files that the dynamic loader maps for binary, the loader included."""
    listing = subprocess.run(["ldd", binary], capture_output=True, text=True).stdout
    return re.findall(r"(?:=> )?(/\S+) \(0x", listing)


def put(tree, source, target):
    destination = os.path.join(tree, target.lstrip("/"))
    os.makedirs(os.path.dirname(destination), exist_ok=True)
    shutil.copyfile(source, destination)
    shutil.copymode(source, destination)


def build_initramfs(work, binaries, modules):
    tree = os.path.join(work, "initramfs")
    shutil.rmtree(tree, ignore_errors=True)
    for folder in ("bin", "dev", "proc", "sys", "run", "tmp", "etc", "lib/modules"):
        os.makedirs(os.path.join(tree, folder))
    busybox = shutil.which("busybox")
    programs = {"busybox": busybox, **binaries}
    for name, path in programs.items():
        put(tree, path, f"/bin/{name}")
        for library in shared_libraries(path):
            put(tree, library, library)
    for module in modules:
        put(tree, module, "/lib/modules/" + os.path.basename(module))
    put(tree, os.path.join(HERE, "guest-init.sh"), "/init")
    os.chmod(os.path.join(tree, "init"), 0o755)
    # camera may use the port (group lp, as on Debian); guest may not.
    with open(os.path.join(tree, "etc", "passwd"), "w") as passwd:
        passwd.write("root:x:0:0::/:/bin/sh\ncamera:x:1000:1000::/run:/bin/sh\n"
                     "guest:x:1001:1001::/run:/bin/sh\n")
    with open(os.path.join(tree, "etc", "group"), "w") as group:
        group.write("root:x:0:\nlp:x:7:camera\ncamera:x:1000:\nguest:x:1001:\n")
    names = subprocess.run(["find", "."], cwd=tree, capture_output=True, check=True).stdout
    image = os.path.join(work, "initramfs.cpio")
    with open(image, "wb") as out:
        subprocess.run(["cpio", "--quiet", "-o", "-H", "newc"], cwd=tree, input=names,
                       stdout=out, check=True)
    return image


# The guest.

def boot(work, vmlinuz, image, which, chardev):
    """Boots the guest for the run named which and returns its log's lines."""
    log_path = os.path.join(work, f"guest-{which}.log")
    # Plain emulation, as CI machines may have no KVM, and a nested one may hang the guest. Two
    # processors, so that capture's window thread never keeps it waiting past the end of an
    # exposure.
    command = [QEMU, "-machine", "pc,accel=tcg", "-m", "512", "-smp", "2", "-nodefaults",
               "-nographic", "-no-reboot", "-serial", "stdio", "-kernel", vmlinuz,
               "-initrd", image, "-append", f"console=ttyS0 quiet panic=-1 bitcam.run={which}",
               "-chardev", chardev, "-device", "isa-parallel,chardev=port,iobase=0x278,irq=5"]
    started = time.monotonic()
    with open(log_path, "wb") as log:
        try:
            subprocess.run(command, stdin=subprocess.DEVNULL, stdout=log,
                           stderr=subprocess.STDOUT, timeout=GUEST_SECONDS)
        except subprocess.TimeoutExpired:
            pass
    with open(log_path, "rb") as log:
        lines = log.read().decode("utf-8", "replace").replace("\r", "").split("\n")
    vm_lines = [line[4:] for line in lines if line.startswith("vm: ")]
    for line in vm_lines:
        if not line.startswith("base64: "):
            print(line)
    print(f"(the guest ran {time.monotonic() - started:.1f} s; its log: {log_path})")
    return vm_lines


class GuestLog:
    """What the guest said, looked at the way the checks need."""

    def __init__(self, lines, verdict):
        self.lines = lines
        self.verdict = verdict

    def has(self, text, why):
        return self.verdict.check(any(text in line for line in self.lines), f"{why}: no {text!r}")

    def status(self, what):
        for line in self.lines:
            if line.startswith(f"{what}: status "):
                return int(line.rsplit(" ", 1)[1])
        return None

    def output(self, what, stream):
        prefix = f"capture {what} {stream}: "
        return "\n".join(line[len(prefix):] for line in self.lines if line.startswith(prefix))

    def refused(self, what, cause, fix):
        """capture refused the port with its message and status 1 before the dialogue began."""
        status = self.status(f"capture {what}")
        message = self.output(what, "stderr")
        self.verdict.check(status == 1, f"capture {what}: status {status}, not 1")
        self.verdict.check(cause in message, f"capture {what}: no {cause!r} in {message!r}")
        self.verdict.check(fix in message, f"capture {what}: no {fix!r} in {message!r}")
        self.verdict.check("Datei" not in self.output(what, "stdout"),
                           f"capture {what}: the dialogue began")


def port_run(work, vmlinuz, image, binaries, verdict):
    log = GuestLog(boot(work, vmlinuz, image, "port", "null,id=port"), verdict)
    log.has("parport0: PC-style at 0x278", "the kernel's driver")
    log.has("parport0/base-addr: 632\t1656", "the kernel's port list")
    log.has("find: parport0 at 0x278", "discovery")
    for probe in ("find", "registers", "picture", "rates", "hold"):
        verdict.check(log.status(f"probe {probe}") == 0, f"probe {probe} failed")
    log.has("registers: all as written", "the register values")
    log.has("hold: claimed", "the first claim")
    log.refused("second-claimant", "could not be claimed", "no other program may be using it")
    log.has("parport0: no more devices allowed", "the kernel on the second claim")
    log.refused("outside-lp", "could not be opened: Permission denied", "group lp")
    log.refused("without-ppdev", "could not be opened: No such file or directory",
                "sudo modprobe ppdev")
    log.refused("lp-loaded", "could not be claimed", "sudo modprobe -r lp")
    log.has("parport0: cannot grant exclusive access for device ppdev0", "the kernel on lp")
    log.has("done", "the end of the run")


def camera_run(work, vmlinuz, image, binaries, verdict):
    mount = os.path.join(work, "camera")
    os.makedirs(mount, exist_ok=True)
    server = subprocess.Popen([binaries["vm_camera_port"], mount, str(HELD_AT_MS)],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        if server.stdout.readline().strip() != "ready":
            raise Skip(f"the camera port cannot be served with FUSE here: "
                       f"{server.communicate(timeout=10)[1].strip()}")
        lines = boot(work, vmlinuz, image, "camera",
                     f"parallel,id=port,path={os.path.join(mount, 'port')}")
    finally:
        server.terminate()
        said, summary = server.communicate(timeout=10)
        print(summary.strip())
    log = GuestLog(lines, verdict)
    status = log.status("capture simulated camera")
    verdict.check(status == 0, f"capture in the guest ended with status {status}")
    errors = log.output("simulated camera", "stderr")
    verdict.check(errors == "capture: the camera on /dev/parport0, I/O base 0x278",
                  f"capture's standard error does not name the camera alone: {errors!r}")
    stored = base64.b64decode("".join(line[len("base64: "):] for line in lines
                                      if line.startswith("base64: ")))
    if not verdict.check(len(stored) == 4158, f"the guest stored {len(stored)} bytes, not 4158"):
        return
    with open(os.path.join(work, "guest-bild00.BMP"), "wb") as out:
        out.write(stored)
    frame = stored[62:]
    verdict.check(stored[:62] == pictures.single_picture_header(False),
                  "the stored header is not that of a full single picture")
    faults = pictures.seam_faults(frame, False)
    verdict.check(not faults, f"rows that break the seam rules: {faults[:10]}")
    # The stored picture is the live picture of the pass in which the key came, the first or a
    # later one: the in-process picture is taken with the wait of each read-out the camera saw,
    # and the stored one must agree with one of them.
    waits = [int(us) for us in re.findall(r"read-out after a wait of (\d+) us", said)]
    if not verdict.check(waits, "the camera saw no read-out"):
        return
    pixels = len(frame) * 8
    best = (-1, 0)
    for wait_us in waits:
        late_us = max(0, wait_us - EXPOSURE_US)
        reference_path = os.path.join(work, f"in-process-late-{late_us}us.BMP")
        run([binaries["vm_reference_picture"], reference_path, str(HELD_AT_MS), str(late_us)])
        with open(reference_path, "rb") as file:
            expected = file.read()[62:]
        alike = pixels - sum(bin(a ^ b).count("1") for a, b in zip(frame, expected))
        best = max(best, (alike, late_us))
    alike, late_us = best
    lit = sum(bin(byte).count("1") for byte in frame)
    print(f"the guest's picture: {lit} of {pixels} pixels lit; {100 * alike / pixels:.2f} % "
          f"alike with the picture taken in process with its wait {late_us / 1000:.1f} ms late")
    verdict.check(alike >= LEAST_AGREEMENT * pixels,
                  f"only {alike} of {pixels} pixels agree with the picture taken in process")
    verdict.check(0 < lit < pixels, "the guest's picture is of one level")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("which", choices=["port", "camera"])
    parser.add_argument("--cache", default=guest_kernel.cache_folder(),
                        help="where the kernel package is kept")
    parser.add_argument("--work", required=True, help="the run's own folder")
    parser.add_argument("--bin", action="append", default=[], metavar="NAME=PATH")
    args = parser.parse_args()
    binaries = dict(item.split("=", 1) for item in args.bin)
    verdict = Verdict()
    try:
        for tool in (QEMU, "busybox", "cpio", "dpkg-deb", "apt-get"):
            if shutil.which(tool) is None:
                raise Skip(f"{tool} is not installed (scripts/setup-debian installs it)")
        if shutil.which("fusermount3"):  # a camera port left mounted by a killed run goes first
            subprocess.run(["fusermount3", "-u", "-z", os.path.join(args.work, "camera")],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(args.work, ignore_errors=True)
        os.makedirs(args.work)
        vmlinuz, modules = guest_kernel.kernel_files(args.cache)
        guest_binaries = {name: path for name, path in binaries.items()
                          if name in ("vm_port_probe", "capture")}
        image = build_initramfs(args.work, guest_binaries, modules)
        (port_run if args.which == "port" else camera_run)(args.work, vmlinuz, image, binaries,
                                                           verdict)
    except Skip as reason:
        print(f"skipped: {reason}")
        return SKIP_STATUS
    return verdict.report()


if __name__ == "__main__":
    sys.exit(main())
