// A mark for the texts the suite adds around the programs' dialogue (their help, say): the
// message catalogue takes them from where they are written, and the host translates them
// where they are shown.
#pragma once

namespace pc {

constexpr const char* trLater(const char* english) {
    return english;
}

}  // namespace pc
