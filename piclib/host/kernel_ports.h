// The parallel ports that the kernel lists, with what it says of each.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pc {

// One parportN of /proc/sys/dev/parport.
struct KernelPort {
    int number = 0;
    std::optional<unsigned> base;      // the I/O base, when base-addr reads as one
    std::string modes;                 // as the kernel spells them: "PCSPP,TRISTATE"
    std::vector<std::string> holders;  // the drivers registered with it: "lp", "ppdev0"
};

// Every port the kernel lists, in the order of their numbers.
std::vector<KernelPort> kernelPorts(const std::string& procRoot);

// The port at baseAddress among ports.
const KernelPort* portAtBase(const std::vector<KernelPort>& ports, unsigned baseAddress);

// "/dev/parportN" under devRoot.
std::string deviceOf(const std::string& devRoot, int number);

// An I/O base as the programs write it: "0x378".
std::string hexAddress(unsigned address);

}  // namespace pc
