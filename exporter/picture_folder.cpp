// The bitcam command's picture folder, found as the command finds it.
#include "exporter/detail/picture_folder.h"

#include <cstdlib>

std::string pictureFolder() {
    const char* home = std::getenv("BITCAM_HOME");
    if (home && *home) return std::string(home) + "/bilder";
    home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/bitcam/bilder";
    return {};
}
