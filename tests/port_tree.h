// A scratch folder that stands in for /proc, /dev and /sys in the tests of the camera's port.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "piclib/host/ppdev_port.h"

namespace support {

class PortTree {
public:
    PortTree() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "port_tree.XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
    }
    ~PortTree() { std::filesystem::remove_all(root_); }
    PortTree(const PortTree&) = delete;
    PortTree& operator=(const PortTree&) = delete;
    const std::filesystem::path& root() const { return root_; }

    // One /proc/sys/dev/parport entry; an empty baseAddr leaves base-addr unreadable. holders
    // are the drivers registered with the port.
    void addPort(const std::string& name, const std::string& baseAddr,
                 const std::vector<std::string>& holders = {},
                 const std::string& modes = "PCSPP,TRISTATE\n") const {
        const std::filesystem::path dir = root_ / "proc/sys/dev/parport" / name;
        std::filesystem::create_directories(dir / "devices");
        if (baseAddr.empty()) {
            std::filesystem::create_directory(dir / "base-addr");  // cannot be read as a file
        } else {
            std::ofstream(dir / "base-addr") << baseAddr;
        }
        std::ofstream(dir / "modes") << modes;
        std::ofstream(dir / "devices/active") << "none\n";
        for (const auto& holder : holders) std::filesystem::create_directory(dir / "devices" / holder);
    }
    void addDevice(const std::string& name) const {
        std::filesystem::create_directories(root_ / "dev");
        std::ofstream(root_ / "dev" / name) << "";
    }
    // A file under /sys with its text, and a link there to another place.
    void addSys(const std::string& path, const std::string& text) const {
        const std::filesystem::path file = root_ / "sys" / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    void linkSys(const std::string& path, const std::string& target) const {
        const std::filesystem::path link = root_ / "sys" / path;
        std::filesystem::create_directories(link.parent_path());
        std::filesystem::create_directory_symlink(target, link);
    }
    // text with @dev@ standing for the tree's device folder.
    std::string inTree(std::string text) const {
        const std::string dev = (root_ / "dev").string();
        for (auto at = text.find("@dev@"); at != std::string::npos; at = text.find("@dev@", at)) {
            text.replace(at, 5, dev);
        }
        return text;
    }
    pc::PortSystem system(pc::IoctlFunction ioctl) const {
        return {(root_ / "proc").string(), (root_ / "dev").string(), ioctl,
                (root_ / "sys").string()};
    }

private:
    std::filesystem::path root_;
};

}  // namespace support
