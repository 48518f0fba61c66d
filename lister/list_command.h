// bitcam list: the command line, then the picture directory as text.
#pragma once

#include <span>

namespace lister {

// Lists the folder named on the command line, else the bitcam command's picture folder, on
// standard output. 0 after the list, the help or the version; 1 when the folder cannot be
// read; 2 for a wrong argument.
int runList(std::span<const char* const> arguments);

}  // namespace lister
