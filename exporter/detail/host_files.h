// Plain reads of host files for the export, with the reasons of a failure in words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Why a file could not be opened, read or written, from the system's error number.
std::string reasonOf(int hostError);

// The whole of a regular file of at most limitBytes; a longer one gives its size alone, so its
// size can be told to the user without reading it. False with the reason when it cannot be read.
bool readHostFile(const std::string& path, std::size_t limitBytes, std::vector<std::uint8_t>& bytes,
                  std::size_t& sizeBytes, std::string& reason);

// Up to count bytes of a file after skipBytes, as a read with a byte count takes them: a file
// that ends early gives fewer. Returns 0, or the system's error number when it cannot be read.
int readHostPrefix(const std::string& path, std::size_t skipBytes, std::uint8_t* bytes,
                   std::size_t count, std::size_t& bytesRead);
