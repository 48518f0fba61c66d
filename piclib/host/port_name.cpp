// The forms in which a port can be named, and which naming is in force.
#include "piclib/host/port_name.h"

#include <charconv>

#include "piclib/host/kernel_ports.h"

namespace pc {
namespace {

std::optional<unsigned> numberIn(std::string_view text, int radix) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, radix);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// An x86 I/O address has 16 bits.
constexpr unsigned highestAddress = 0xFFFF;

}  // namespace

std::optional<PortName> parsePortName(std::string_view text) {
    PortName name;
    if (text == "simulated") {
        name.kind = PortName::Kind::simulated;
        return name;
    }
    if (text.starts_with('/')) {
        name.kind = PortName::Kind::device;
        name.device = text;
        return name;
    }
    if (text.starts_with("0x") || text.starts_with("0X")) {
        const auto base = numberIn(text.substr(2), 16);
        if (!base || *base > highestAddress) return std::nullopt;
        name.kind = PortName::Kind::base;
        name.value = *base;
        return name;
    }
    if (text.starts_with("parport")) text.remove_prefix(std::string_view("parport").size());
    const auto number = numberIn(text, 10);
    if (!number) return std::nullopt;
    name.kind = PortName::Kind::number;
    name.value = *number;
    return name;
}

PortInForce portInForce(const std::optional<std::string>& option, const char* variable,
                        unsigned builtInBase) {
    std::string given;
    if (option) {
        given = "--port " + *option;
    } else if (variable && *variable) {
        given = std::string(portVariable) + "=" + variable;
    } else {
        return {PortName{PortName::Kind::base, builtInBase, {}, {}}, {}};
    }
    auto name = parsePortName(option ? *option : std::string(variable));
    if (!name) return {std::nullopt, given};
    name->namedBy = given;
    return {std::move(name), {}};
}

std::string describePort(const PortName& name) {
    switch (name.kind) {
        case PortName::Kind::base:
            return hexAddress(name.value);
        case PortName::Kind::number:
            return "parport" + std::to_string(name.value);
        case PortName::Kind::device:
            return name.device;
        case PortName::Kind::simulated:
            break;
    }
    return "simulated";
}

PortOption takePortOption(std::span<const char* const> arguments) {
    constexpr std::string_view option = "--port";
    PortOption taken;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == option) {
            if (i + 1 == arguments.size()) {
                taken.valueMissing = true;
            } else {
                taken.value = arguments[++i];
            }
        } else if (argument.starts_with(option) && argument[option.size()] == '=') {
            taken.value = std::string(argument.substr(option.size() + 1));
        } else {
            taken.rest.push_back(arguments[i]);
        }
    }
    return taken;
}

}  // namespace pc
