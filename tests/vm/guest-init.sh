#!/bin/busybox sh
# The test guest's first process: loads the kernel's own parallel port drivers for a port at
# 0x278, runs the camera port code against them as a user meets it, and powers off. Every line
# for the host starts with "vm: "; the run named by bitcam.run= on the kernel command line:
#   port    an emulated port with nothing on it: discovery, claim, registers, a picture, the cost
#           of an access, and every way the port can be refused
#   camera  the simulated camera behind the port: capture takes and stores a picture
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mount -t tmpfs run /run
mount -t tmpfs tmp /tmp

say() { echo "vm: $*"; }

modules=/lib/modules
insmod $modules/parport.ko
insmod $modules/parport_pc.ko io=0x278 irq=none
# Debian's udev gives the device to the group lp; this guest has no udev, so do as it does.
loadPpdev() {
    insmod $modules/ppdev.ko
    chgrp lp /dev/parport0 && chmod 660 /dev/parport0
}
loadPpdev

say "kernel $(uname -r)"
# What the kernel logged about the port since the last look.
kernelSays() { dmesg -c | grep -i parport | sed 's/^/vm: dmesg: /'; }
kernelSays
for entry in /proc/sys/dev/parport/parport*; do
    say "$entry/base-addr: $(cat "$entry/base-addr")"
done
say "$(ls -l /dev/parport0)"

# Runs capture as a user ($1) with the dialogue's answers on its input, and shows its status,
# what it wrote on its console and its message.
runCapture() {
    user=$1
    what=$2
    cd /run/work || return
    printf '\nV\n E\n' | su -s /bin/sh "$user" -c "$capture_env /bin/capture" \
        >/run/capture.out 2>/run/capture.err
    say "capture $what: status $?"
    sed "s/^/vm: capture $what stdout: /" /run/capture.out
    echo
    sed "s/^/vm: capture $what stderr: /" /run/capture.err
    cd /
}

# The lines of a user's program, and LeakSanitizer's findings at a real binary's exit lie in the
# window system's libraries: the programs' own memory is checked by the unit tests.
capture_env="ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy"
mkdir -p /run/work /run/bilder
chmod 777 /run/work /run/bilder

portRun() {
    for probe in find registers picture rates; do
        /bin/vm_port_probe $probe | sed 's/^/vm: /'
        say "probe $probe: status $?"
    done

    # A second program while the first holds the port: the claim is exclusive.
    mkfifo /run/hold
    /bin/vm_port_probe hold </run/hold >/run/hold.out &
    exec 3>/run/hold
    for _ in $(seq 50); do grep -q claimed /run/hold.out && break; sleep 0.1; done
    sed 's/^/vm: /' /run/hold.out
    runCapture camera second-claimant
    exec 3>&-
    wait
    say "probe hold: status $?"

    runCapture guest outside-lp

    rmmod ppdev
    runCapture camera without-ppdev
    loadPpdev

    insmod $modules/lp.ko
    runCapture camera lp-loaded
    rmmod lp
    kernelSays
}

cameraRun() {
    runCapture camera "simulated camera"
    for picture in /run/bilder/*; do
        [ -f "$picture" ] || continue
        say "picture $(basename "$picture") $(wc -c <"$picture") bytes"
        base64 "$picture" | sed 's/^/vm: base64: /'
    done
}

case " $(cat /proc/cmdline) " in
    *" bitcam.run=port "*) portRun ;;
    *" bitcam.run=camera "*) cameraRun ;;
    *) say "no run named on the kernel command line" ;;
esac
say "done"
poweroff -f
