// An output written under a temporary name beside its place and renamed only when whole, so a
// failed or broken-off export leaves no half file.
#pragma once

#include <cstdio>
#include <string>

class PendingOutput {
public:
    PendingOutput() = default;
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;
    ~PendingOutput();  // removes the temporary file of an output never finished

    // Creates the temporary file in the folder of path. False with the reason when it cannot.
    bool open(const std::string& path, std::string& reason);
    std::FILE* stream() { return stream_; }
    // Closes the file and gives it its name; an existing file there is replaced only when
    // replace is set. False with the reason, and no file left, when that fails.
    bool finish(bool replace, std::string& reason);

private:
    void discard();

    std::string path_;
    std::string temporaryPath_;
    std::FILE* stream_ = nullptr;
};
