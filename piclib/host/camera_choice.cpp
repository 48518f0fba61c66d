// The camera in use, in one line before the dialogue; a refused port ends the run before it.
#include "piclib/host/camera_choice.h"

#include "piclib/host/formatted.h"
#include "piclib/host/messages.h"
#include "piclib/parallel_port.h"

namespace pc {
namespace {

// The real camera's device and, when the kernel gives it, its base.
std::string realCameraLine(const CameraPort& camera) {
    if (camera.base) {
        return formatted(tr("the camera on %s, I/O base %s\n"), camera.device.c_str(),
                         hexAddress(*camera.base).c_str());
    }
    return formatted(tr("the camera on %s\n"), camera.device.c_str());
}

// Why the simulated camera: asked for, or no port at the base in force, and how to choose one.
std::string simulatedCameraLine(const PortSystem& system, const PortName& name) {
    if (name.kind == PortName::Kind::simulated) {
        return formatted(tr("the simulated camera, as %s asks\n"), name.namedBy.c_str());
    }
    const std::vector<KernelPort> ports = kernelPorts(system.procRoot);
    const std::string base = hexAddress(name.value);
    if (ports.empty()) {
        return tr("the simulated camera: the kernel lists no parallel port (see: bitcam ports)\n");
    }
    return formatted(
        tr("the simulated camera: no parallel port at %s; the kernel lists %s (choose one with "
           "--port or %s, see: bitcam ports)\n"),
        base.c_str(), listedPorts(ports, system.devRoot).c_str(), portVariable);
}

}  // namespace

CameraChoice chooseCamera(const PortSystem& system, const PortName& name) {
    CameraChoice choice;
    choice.camera = openCameraPort(system, name);
    if (!choice.camera.problem.empty()) {
        choice.refusal = 1;
        choice.said = choice.camera.problem;
    } else if (choice.camera.port) {
        choice.said = realCameraLine(choice.camera);
    } else {
        choice.said = simulatedCameraLine(system, name);
    }
    return choice;
}

std::string silentPortLine(const CameraPort& camera, std::uint8_t status) {
    const bool lit = status & parallelPort::statusLine::paperOut;
    return formatted(
        tr("no camera seems to answer on %s: every cell of a whole picture read the same, the "
           "status "
           "lines stuck at 0x%02x (Paper Out %s, so every picture is %s). Check the camera's cable "
           "(straight through) and power, the port's mode in the firmware settings (SPP or PS/2), "
           "and that a port is really there: the kernel lists one where parport_pc was told to "
           "look "
           "even when it finds none (see: bitcam ports)\n"),
        camera.device.c_str(), status, lit ? "high" : "low", lit ? "white" : "black");
}

std::string windowTitle(const std::string& programName, bool simulated) {
    return simulated ? formatted("%s - simulated camera", programName.c_str()) : programName;
}

}  // namespace pc
