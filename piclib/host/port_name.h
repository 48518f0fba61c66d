// The camera's port as a user names it: a device, a parport number, an I/O base, or "simulated".
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct PortName {
    enum class Kind { base, number, device, simulated };
    Kind kind = Kind::base;
    unsigned value = 0;  // the base or the number
    std::string device;  // the device's path
    std::string namedBy;  // how the user said it, for messages: "--port 1", "BITCAM_PORT=1"; empty
                          // for the built-in base
};

// "/dev/parport1" (any path), "1" or "parport1", "0x378", "simulated"; nothing for anything else.
std::optional<PortName> parsePortName(std::string_view text);

// The port in force: the option's value when there is one, else the variable's when it is set and
// not empty, else the built-in base. Nothing when the one in force names no port.
struct PortInForce {
    std::optional<PortName> name;
    std::string given;  // what named it, as the user wrote it, when it named no port
};
PortInForce portInForce(const std::optional<std::string>& option, const char* variable,
                        unsigned builtInBase);

// The port in words, for the help: "0x278", "parport1", "/dev/parport1", "simulated".
std::string describePort(const PortName& name);

// The forms of a port's name, for the message that refuses another.
inline constexpr const char* portForms =
    "a device (/dev/parport1), a parport number (1), an I/O base (0x378) or simulated";

// The variable that names the port for the programs started by the launcher or the desktop.
inline constexpr const char* portVariable = "BITCAM_PORT";

// The arguments with --port PORT (or --port=PORT) taken out: the value of the last one, and
// whether one lacked its value.
struct PortOption {
    std::vector<const char*> rest;
    std::optional<std::string> value;
    bool valueMissing = false;
};
PortOption takePortOption(std::span<const char* const> arguments);

}  // namespace pc
