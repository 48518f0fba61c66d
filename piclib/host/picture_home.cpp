// The bitcam command's picture folder, found as the command finds it.
#include "piclib/host/picture_home.h"

#include <cstdlib>

namespace pc {

std::string pictureFolder() {
    const char* home = std::getenv("BITCAM_HOME");
    if (home && *home) return std::string(home) + "/bilder";
    home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/bitcam/bilder";
    return {};
}

}  // namespace pc
