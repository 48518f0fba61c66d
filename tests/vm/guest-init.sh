#!/bin/busybox sh
# The test guest's first process: loads the kernel's own parallel port drivers for the ports at
# the bases that bitcam.io= names (0x278 when it names none), runs the camera port code against
# them as a user meets it, and powers off. Every line for the host starts with "vm: "; the run
# named by bitcam.run= on the kernel command line:
#   port    an emulated port with nothing on it: discovery, claim, registers, a picture, the cost
#           of an access, every way the port can be refused, and a picture of a port on which
#           no camera answers
#   ports   two ports elsewhere than 0x278: bitcam ports in each situation the guest can make,
#           and capture's choice among them
#   camera  the simulated camera behind the port: capture takes and stores a picture, through
#           the port at 0x278 as it finds it, or through one elsewhere as --port and BITCAM_PORT
#           name it
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mount -t tmpfs run /run
mount -t tmpfs tmp /tmp

say() { echo "vm: $*"; }

# A word of the kernel command line: bitcam.NAME=VALUE, or the default.
commandLine() {
    for word in $(cat /proc/cmdline); do
        case "$word" in "bitcam.$1="*) echo "${word#*=}"; return ;; esac
    done
    echo "$2"
}
io=$(commandLine io 0x278)
run=$(commandLine run none)
base=${io%%,*}  # the first port's

modules=/lib/modules
insmod $modules/parport.ko
# The ports are ISA ports without an interrupt, as the emulated ones are.
insmod $modules/parport_pc.ko io=$io irq=$(echo "$io" | sed 's/[^,]*/none/g')
# Debian's udev gives the devices to the group lp; this guest has no udev, so do as it does.
loadPpdev() {
    insmod $modules/ppdev.ko
    chgrp lp /dev/parport* && chmod 660 /dev/parport*
}
loadPpdev

say "kernel $(uname -r)"
# What the kernel logged about the port since the last look.
kernelSays() { dmesg -c | grep -i parport | sed 's/^/vm: dmesg: /'; }
kernelSays
for entry in /proc/sys/dev/parport/parport*; do
    say "$entry/base-addr: $(cat "$entry/base-addr")"
done
ls -l /dev/parport* | sed 's/^/vm: /'

# Runs capture as a user ($1) with the dialogue's answers on its input, and shows its status,
# what it wrote on its console and its message; $3 goes before the command, $4 after it.
runCapture() {
    user=$1
    what=$2
    cd /run/work || return
    printf '\nV\n E\n' | su -s /bin/sh "$user" -c "$capture_env ${3:-} /bin/capture ${4:-}" \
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

    # Nothing answers on this port: capture takes its pictures all the same, and says so once.
    runCapture camera silent-port
    rm -f /run/bilder/*
}

# Runs bitcam ports as a user ($2) with $3 before the command and $4 after it, and shows its
# status and what it said.
runPorts() {
    su -s /bin/sh "$2" -c "$capture_env ${3:-} /bin/bitcam-ports ${4:-}" >/run/ports.out 2>&1
    say "ports $1: status $?"
    sed "s/^/vm: ports $1: /" /run/ports.out
}

portsRun() {
    runPorts two-ports camera
    runCapture camera elsewhere-by-default
    runCapture camera named-base-missing "" "--port 0x278"
    runPorts free-port camera BITCAM_PORT=0xdc00
    runPorts measure camera "" "--measure 0xdc00"
    runPorts no-permission guest BITCAM_PORT=0x378
    insmod $modules/lp.ko
    runPorts lp-holding camera BITCAM_PORT=0x378
    rmmod lp
    rmmod ppdev
    runPorts without-ppdev camera BITCAM_PORT=0x378
    rmmod parport_pc
    runPorts no-port camera
    kernelSays
}

# The pictures that a run stored, for the host, and the folder emptied for the next run.
sendPictures() {
    for picture in /run/bilder/*; do
        [ -f "$picture" ] || continue
        say "picture $1 $(basename "$picture") $(wc -c <"$picture") bytes"
        base64 "$picture" | sed "s/^/vm: base64 $1: /"
        rm "$picture"
    done
}

cameraRun() {
    if [ "$base" = 0x278 ]; then
        runCapture camera "simulated camera"
        sendPictures "simulated camera"
        return
    fi
    runCapture camera port-option "" "--port $base"
    sendPictures port-option
    runCapture camera port-variable "BITCAM_PORT=$base"
    sendPictures port-variable
}

case "$run" in
    port) portRun ;;
    ports) portsRun ;;
    camera) cameraRun ;;
    *) say "no run named on the kernel command line" ;;
esac
say "done"
poweroff -f
