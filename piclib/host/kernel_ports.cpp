// The kernel's port list: /proc/sys/dev/parport/parportN with its base, modes and devices.
#include "piclib/host/kernel_ports.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace pc {
namespace {

namespace fs = std::filesystem;

// The kernel lists each port as parportN, beside entries of its own such as "default".
std::optional<int> portNumberOf(const std::string& entryName) {
    constexpr std::string_view prefix = "parport";
    if (entryName.size() <= prefix.size() || entryName.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    int number = 0;
    const char* first = entryName.data() + prefix.size();
    const char* last = entryName.data() + entryName.size();
    const auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc{} || end != last) return std::nullopt;
    return number;
}

// base-addr holds the base and the upper base in decimal ("632\t1656"); the first is the one.
std::optional<unsigned> baseAddressIn(const fs::path& file) {
    std::ifstream in(file);
    unsigned base = 0;
    if (!(in >> base)) return std::nullopt;
    return base;
}

std::string firstLineOf(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// devices/ holds a folder for each driver registered with the port, beside the file "active".
std::vector<std::string> holdersIn(const fs::path& devices) {
    std::vector<std::string> holders;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(devices, error)) {
        if (entry.is_directory(error)) holders.push_back(entry.path().filename().string());
    }
    std::sort(holders.begin(), holders.end());
    return holders;
}

}  // namespace

std::vector<KernelPort> kernelPorts(const std::string& procRoot) {
    std::vector<KernelPort> ports;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(procRoot) / "sys/dev/parport", error)) {
        const auto number = portNumberOf(entry.path().filename().string());
        if (!number) continue;
        ports.push_back({*number, baseAddressIn(entry.path() / "base-addr"),
                         firstLineOf(entry.path() / "modes"), holdersIn(entry.path() / "devices")});
    }
    std::sort(ports.begin(), ports.end(),
              [](const KernelPort& a, const KernelPort& b) { return a.number < b.number; });
    return ports;
}

const KernelPort* portAtBase(const std::vector<KernelPort>& ports, unsigned baseAddress) {
    const auto found = std::find_if(ports.begin(), ports.end(), [&](const KernelPort& port) {
        return port.base == baseAddress;
    });
    return found == ports.end() ? nullptr : &*found;
}

std::string deviceOf(const std::string& devRoot, int number) {
    return devRoot + "/parport" + std::to_string(number);
}

std::string hexAddress(unsigned address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", address);
    return text;
}

}  // namespace pc
