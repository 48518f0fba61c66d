"""The camera port on a real kernel: a guest with Debian's own kernel and parallel port drivers,
emulated ISA ports, and the project's port code run inside it.

    vm_guest.py RUN [--cache DIR] --work DIR --bin NAME=PATH...

port: nothing on an emulated port at 0x278. ports: two ports with nothing on them, at 0x378 and
0xdc00, for bitcam ports and capture's choice. camera, camera-378, camera-dc00: the simulated
camera behind a port at 0x278, 0x378 or 0xdc00, served by vm_camera_port; the pictures that
capture stores in the guest are held against the one that vm_reference_picture takes in process.
The guest's whole log is kept in the work folder.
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
GUEST_SECONDS = 450     # the longest a guest may run before it counts as hung, on a busy host
HELD_AT_MS = 2000       # the simulated scene, held still with the ball in the middle
EXPOSURE_US = 100_000   # capture's exposure time at its start
LEAST_AGREEMENT = 0.95  # of the pixels of the guest's picture and the one taken in process
CAMERA_BASES = {"camera": 0x278, "camera-378": 0x378, "camera-dc00": 0xDC00}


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

def boot(work, vmlinuz, image, which, ports):
    """Boots the guest for the run named which, with an ISA port for each (chardev, base) of
    ports, and returns its log's lines."""
    log_path = os.path.join(work, f"guest-{which}.log")
    # Plain emulation, as CI machines may have no KVM, and a nested one may hang the guest. Two
    # processors, so that capture's window thread never keeps it waiting past the end of an
    # exposure.
    bases = ",".join(f"{base:#x}" for _, base in ports)
    # On a loaded host the emulated timer may miss the kernel's check of its interrupt and the
    # guest panics at boot ("IO-APIC + timer doesn't work"): the check is left out.
    command = [QEMU, "-machine", "pc,accel=tcg", "-m", "512", "-smp", "2", "-nodefaults",
               "-nographic", "-no-reboot", "-serial", "stdio", "-kernel", vmlinuz,
               "-initrd", image, "-append",
               f"console=ttyS0 quiet panic=-1 no_timer_check bitcam.run={which.split('-')[0]} bitcam.io={bases}"]
    for number, (chardev, base) in enumerate(ports):
        command += ["-chardev", f"{chardev},id=port{number}", "-device",
                    f"isa-parallel,chardev=port{number},iobase={base:#x},irq={5 + 2 * number}"]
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
        if not line.startswith("base64 "):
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
        return self.said(f"capture {what} {stream}")

    def said(self, what):
        """The lines that start with what and a colon, without it."""
        prefix = f"{what}: "
        return "\n".join(line[len(prefix):] for line in self.lines if line.startswith(prefix))

    def ports(self, what, status, *texts):
        """bitcam ports in the situation what: its status, and texts in what it said."""
        found = self.status(f"ports {what}")
        said = self.said(f"ports {what}")
        self.verdict.check(found == status, f"bitcam ports {what}: status {found}, not {status}")
        for text in texts:
            self.verdict.check(text in said, f"bitcam ports {what}: no {text!r} in {said!r}")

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
    log = GuestLog(boot(work, vmlinuz, image, "port", [("null", 0x278)]), verdict)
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
    silent = log.output("silent-port", "stderr")
    verdict.check(log.status("capture silent-port") == 0, "capture on the silent port failed")
    verdict.check(silent.count("no camera seems to answer on /dev/parport0") == 1
                  and "the status lines stuck at 0x" in silent,
                  f"capture on the silent port did not say so once: {silent!r}")
    log.has("done", "the end of the run")


def ports_run(work, vmlinuz, image, binaries, verdict):
    log = GuestLog(boot(work, vmlinuz, image, "ports", [("null", 0x378), ("null", 0xDC00)]),
                   verdict)
    log.has("parport0: PC-style at 0x378", "the kernel's driver")
    log.has("parport1: PC-style at 0xdc00", "the kernel's driver")
    log.ports("two-ports", 1, "/dev/parport0  I/O base 0x378  modes PCSPP",
              "/dev/parport1  I/O base 0xdc00  modes PCSPP", "free; you may open it",
              "capture would run the simulated camera: no parallel port at 0x278. Choose one: "
              "BITCAM_PORT=0x378 bitcam capture, or capture --port 0x378")
    camera = log.output("elsewhere-by-default", "stderr")
    verdict.check(log.status("capture elsewhere-by-default") == 0
                  and camera == "capture: the simulated camera: no parallel port at 0x278; the "
                                "kernel lists /dev/parport0 at 0x378, /dev/parport1 at 0xdc00 "
                                "(choose one with --port or BITCAM_PORT, see: bitcam ports)",
                  f"capture without a port at 0x278: {camera!r}")
    log.refused("named-base-missing", "--port 0x278: the kernel lists no parallel port 0x278",
                "It lists /dev/parport0 at 0x378, /dev/parport1 at 0xdc00")
    log.ports("free-port", 0, "capture would take /dev/parport1 (I/O base 0xdc00, from "
                              "BITCAM_PORT=0xdc00): it opens and claims it.")
    log.ports("measure", 0, "/dev/parport1, I/O base 0xdc00: 5000 accesses of each kind",
              "A full picture's two scans take")
    log.ports("no-permission", 1, "you may not open it",
              "capture would refuse /dev/parport0 (from BITCAM_PORT=0x378): you may not open it: "
              "sudo usermod -aG lp $USER")
    log.ports("lp-holding", 1, "held by lp",
              "capture would refuse /dev/parport0 (from BITCAM_PORT=0x378): the printer driver lp "
              "holds it: sudo modprobe -r lp")
    log.ports("without-ppdev", 1, "no device file (ppdev not loaded)",
              "The ppdev module is not loaded, so no program can reach the ports: sudo modprobe "
              "ppdev")
    log.ports("no-port", 1, "The kernel lists no parallel port.",
              "No parallel port: the PC port driver is not loaded: sudo modprobe parport_pc")
    log.has("done", "the end of the run")


def camera_run(work, vmlinuz, image, binaries, verdict, which):
    base = CAMERA_BASES[which]
    mount = os.path.join(work, "camera")
    os.makedirs(mount, exist_ok=True)
    server = subprocess.Popen([binaries["vm_camera_port"], mount, str(HELD_AT_MS)],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        if server.stdout.readline().strip() != "ready":
            raise Skip(f"the camera port cannot be served with FUSE here: "
                       f"{server.communicate(timeout=10)[1].strip()}")
        lines = boot(work, vmlinuz, image, which,
                     [(f"parallel,path={os.path.join(mount, 'port')}", base)])
    finally:
        server.terminate()
        said, summary = server.communicate(timeout=10)
        print(summary.strip())
    log = GuestLog(lines, verdict)
    # The picture that capture stores is the live picture of the pass in which the key came, the
    # first or a later one: the in-process picture is taken with the wait of each read-out the
    # camera saw, and each stored one must agree with one of them.
    waits = [int(us) for us in re.findall(r"read-out after a wait of (\d+) us", said)]
    if not verdict.check(waits, "the camera saw no read-out"):
        return
    references = {}
    for wait_us in waits:
        late_us = max(0, wait_us - EXPOSURE_US)
        reference_path = os.path.join(work, f"in-process-late-{late_us}us.BMP")
        run([binaries["vm_reference_picture"], reference_path, str(HELD_AT_MS), str(late_us)])
        with open(reference_path, "rb") as file:
            references[late_us] = file.read()[62:]
    runs = ["simulated camera"] if base == 0x278 else ["port-option", "port-variable"]
    for what in runs:
        stored_picture_agrees(log, what, base, references, work, verdict)


def stored_picture_agrees(log, what, base, references, work, verdict):
    """The run what took its picture through the port at base, and it is the scene's."""
    status = log.status(f"capture {what}")
    verdict.check(status == 0, f"capture {what} in the guest ended with status {status}")
    errors = log.output(what, "stderr")
    verdict.check(errors == f"capture: the camera on /dev/parport0, I/O base {base:#x}",
                  f"capture {what}: standard error does not name the camera alone: {errors!r}")
    stored = base64.b64decode(log.said(f"base64 {what}").replace("\n", ""))
    if not verdict.check(len(stored) == 4158,
                         f"capture {what} stored {len(stored)} bytes, not 4158"):
        return
    with open(os.path.join(work, f"guest-{what.replace(' ', '-')}-bild00.BMP"), "wb") as out:
        out.write(stored)
    frame = stored[62:]
    verdict.check(stored[:62] == pictures.single_picture_header(False),
                  f"capture {what}: the stored header is not that of a full single picture")
    faults = pictures.seam_faults(frame, False)
    verdict.check(not faults, f"capture {what}: rows that break the seam rules: {faults[:10]}")
    pixels = len(frame) * 8
    alike, late_us = max((pixels - sum(bin(a ^ b).count("1") for a, b in zip(frame, expected)),
                          late_us) for late_us, expected in references.items())
    lit = sum(bin(byte).count("1") for byte in frame)
    print(f"capture {what}: {lit} of {pixels} pixels lit; {100 * alike / pixels:.2f} % alike "
          f"with the picture taken in process with its wait {late_us / 1000:.1f} ms late")
    verdict.check(alike >= LEAST_AGREEMENT * pixels,
                  f"capture {what}: only {alike} of {pixels} pixels agree with the picture taken "
                  f"in process")
    verdict.check(0 < lit < pixels, f"capture {what}: the picture is of one level")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("which", choices=["port", "ports", *CAMERA_BASES])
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
                          if name in ("vm_port_probe", "capture", "bitcam-ports")}
        image = build_initramfs(args.work, guest_binaries, modules)
        if args.which in CAMERA_BASES:
            camera_run(args.work, vmlinuz, image, binaries, verdict, args.which)
        else:
            (port_run if args.which == "port" else ports_run)(args.work, vmlinuz, image, binaries,
                                                              verdict)
    except Skip as reason:
        print(f"skipped: {reason}")
        return SKIP_STATUS
    return verdict.report()


if __name__ == "__main__":
    sys.exit(main())
