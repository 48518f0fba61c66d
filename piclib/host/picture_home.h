// Where the bitcam command keeps the pictures.
#pragma once

#include <string>

namespace pc {

// The picture folder of the bitcam command: $BITCAM_HOME/bilder, else ~/bitcam/bilder. Empty
// where neither BITCAM_HOME nor HOME is set.
std::string pictureFolder();

}  // namespace pc
