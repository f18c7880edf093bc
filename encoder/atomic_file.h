// Output that appears complete or not at all: a temporary file in the target's folder,
// renamed over the target once everything is written.
#pragma once

#include <cstddef>
#include <string>

namespace encoder {

// Refuses, before any work, a target whose folder is missing, that names a folder itself, or
// that exists and is not a regular file (a FIFO, a device, a socket, or a link to one).
void checkOutputPath(const std::string& path);

// Writes the bytes to the path, replacing a regular file there. On failure nothing new is
// left in the folder and Failure is thrown.
void writeFileAtomically(const std::string& path, const unsigned char* data, std::size_t size);

} // namespace encoder
