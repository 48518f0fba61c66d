// The command line of bitcam-export.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "exporter/picture.h"

struct ExportOptions {
    std::vector<std::string> files;
    std::string outputDir;  // empty: each output beside its input
    std::string filmName;   // empty: no film
    bool pictures = false;  // the film of single pictures instead of film frames
    bool ditherFrames = false;
    bool force = false;
    bool help = false;
    bool version = false;
    Enlargement enlargement;
    int delayMs = 100;
};

inline constexpr int largestScale = 8;
inline constexpr int largestDelayMs = 32767;  // as the player takes it

// The options, or nothing after a message to err about what is wrong with them.
std::optional<ExportOptions> parseOptions(const std::vector<std::string>& args, std::ostream& err);

void writeHelp(std::ostream& out);
void writeVersion(std::ostream& out);
