// Starts bitcam-export on the host's command line.
#include <unistd.h>

#include <clocale>
#include <iostream>

#include "exporter/export.h"
#include "piclib/host/messages.h"
#include "piclib/host/process_start.h"

int main(int argc, char** argv) {
    pc::settleProcessStart();
    std::setlocale(LC_CTYPE, "");
    pc::startMessages();
    // Set before runExport creates its first temporary file, so that a deadly signal during the
    // run finds the handler in place.
    removePendingOutputOnSignals();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return runExport(args, std::cout, std::cerr, ::isatty(STDERR_FILENO));
}
