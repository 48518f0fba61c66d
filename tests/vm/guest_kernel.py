"""The guest's kernel: Debian's own package, not installed but downloaded once for every build
tree into a cache outside them, with only vmlinuz and the port modules taken out of it.

The cache is BITCAM_KERNEL_CACHE, else bitcam/guest-kernel under XDG_CACHE_HOME or ~/.cache. A
download that failed is remembered there for a while, so that the other guest tests of a run,
and those of the next build tree, skip at once instead of waiting on the network again.
"""
import fcntl
import lzma
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from program_runs import RunSkipped  # noqa: E402

MODULES = ["drivers/parport/parport.ko", "drivers/parport/parport_pc.ko", "drivers/char/ppdev.ko",
           "drivers/char/lp.ko"]
NETWORK_TIMEOUT_S = 10     # for apt's connection and each read: a mirror that does not answer
DOWNLOAD_SECONDS = 180     # the whole download, a mirror that answers too slowly included
FAILURE_KEPT_S = 30 * 60   # how long a failed download stands for the tests after it


def cache_folder():
    if os.environ.get("BITCAM_KERNEL_CACHE"):
        return os.environ["BITCAM_KERNEL_CACHE"]
    caches = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(caches, "bitcam", "guest-kernel")


def _run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def kernel_package():
    """The kernel package that linux-image-amd64 stands for on this release."""
    try:
        depends = _run(["apt-cache", "depends", "linux-image-amd64"])
    except (OSError, subprocess.CalledProcessError) as error:
        raise RunSkipped(f"apt-cache cannot name the kernel package: {error}")
    found = re.search(r"Depends: (linux-image-[0-9][^\s]*)", depends)
    if not found:
        raise RunSkipped("apt-cache names no kernel package for linux-image-amd64 "
                         "(apt-get update?)")
    return found.group(1)


def _download(package, cache):
    """The package's .deb in the cache, fetched once, without retries."""
    for old in os.listdir(cache):
        if old.endswith(".deb"):
            os.remove(os.path.join(cache, old))
    command = ["apt-get", "download", "-q", "-o", "APT::Sandbox::User=root",
               "-o", "Acquire::Retries=0", "-o", f"Acquire::http::Timeout={NETWORK_TIMEOUT_S}",
               "-o", f"Acquire::https::Timeout={NETWORK_TIMEOUT_S}", package]
    try:
        _run(command, cwd=cache, timeout=DOWNLOAD_SECONDS)
    except subprocess.TimeoutExpired:
        raise RunSkipped(f"the kernel package {package} did not arrive within "
                         f"{DOWNLOAD_SECONDS} s")
    except (OSError, subprocess.CalledProcessError) as error:
        said = (getattr(error, "stderr", None) or str(error)).strip().replace("\n", " ")
        raise RunSkipped(f"the kernel package {package} cannot be downloaded: {said}")
    return next(os.path.join(cache, name) for name in os.listdir(cache) if name.endswith(".deb"))


def _unpack(deb, root):
    """vmlinuz and the port modules of the package into root, nothing else of it."""
    wanted = ["./boot/vmlinuz-*"] + [f"./lib/modules/*/kernel/{module}*" for module in MODULES]
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    with subprocess.Popen(["dpkg-deb", "--fsys-tarfile", deb], stdout=subprocess.PIPE) as deb_tar:
        _run(["tar", "-x", "-f", "-", "-C", root, "--wildcards", *wanted], stdin=deb_tar.stdout)
    if deb_tar.returncode != 0:
        raise RuntimeError(f"dpkg-deb cannot read {deb}")


def _earlier_failure(path):
    """Why the last download failed, while that counts; None when it does not."""
    try:
        age_s = time.time() - os.path.getmtime(path)
        with open(path) as file:
            reason = file.read()
    except OSError:
        return None
    if age_s > FAILURE_KEPT_S:
        return None
    return f"{reason} ({age_s:.0f} s ago; remove {path} to try again now)"


def kernel_root(cache):
    """The unpacked kernel package in the cache, downloaded by the first test that needs it."""
    try:
        os.makedirs(cache, exist_ok=True)
    except OSError as error:
        raise RunSkipped(f"no cache for the guest's kernel at {cache}: {error.strerror} "
                         f"(set BITCAM_KERNEL_CACHE to a folder that may be written)")
    with open(os.path.join(cache, "lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)  # the guest tests of every build tree share the cache
        package = kernel_package()
        root = os.path.join(cache, package)
        if os.path.exists(os.path.join(root, "complete")):
            return root
        failed = os.path.join(cache, "failed")
        earlier = _earlier_failure(failed)
        if earlier:
            raise RunSkipped(earlier)
        try:
            deb = _download(package, cache)
        except RunSkipped as reason:
            with open(failed, "w") as file:
                file.write(str(reason))
            raise
        _unpack(deb, root)
        os.remove(deb)
        if os.path.exists(failed):
            os.remove(failed)
        for old in os.listdir(cache):  # the kernels that this one replaces
            if old.startswith("linux-image-") and old != package:
                shutil.rmtree(os.path.join(cache, old), ignore_errors=True)
        open(os.path.join(root, "complete"), "w").close()
        return root


def kernel_files(cache):
    """The vmlinuz and each module's file, a compressed one unpacked beside it."""
    root = kernel_root(cache)
    vmlinuz = [name for name in os.listdir(os.path.join(root, "boot"))
               if name.startswith("vmlinuz-")]
    versions = os.listdir(os.path.join(root, "lib", "modules"))
    if len(vmlinuz) != 1 or len(versions) != 1:
        raise RuntimeError(f"the kernel package holds {vmlinuz} and modules {versions}")
    modules = []
    for module in MODULES:
        path = os.path.join(root, "lib", "modules", versions[0], "kernel", module)
        if not os.path.exists(path) and os.path.exists(path + ".xz"):
            with lzma.open(path + ".xz") as packed, open(path, "wb") as plain:
                shutil.copyfileobj(packed, plain)
        modules.append(path)
    return os.path.join(root, "boot", vmlinuz[0]), modules
