// The QRCode program's work for one command line, apart from main() so that it can be run
// in process: the fuzz target of the command line calls it as the program would.
#pragma once

#include <cstdio>

namespace encoder {

// Reads the command line, writes the image or the usage (to out), and returns the exit
// status. A refusal or failure is one line starting with "QRCode: " on err, and no file.
int runProgram(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

} // namespace encoder
