// What many tests share: byte strings, host files whole, the screen by area, open descriptors.
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace support {

// The descriptors this process has open, by number.
inline std::set<int> openDescriptors() {
    std::set<int> open;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        open.insert(std::stoi(entry.path().filename().string()));
    }
    return open;
}

}  // namespace support
