// The command line: its one options table, the usage text and the checks of every value.
#pragma once

#include "request.h"

#include <cstdio>

namespace encoder {

struct Command
{
    bool help = false;
    EncodeRequest request; // filled when help is false
};

// Reads and checks the whole command line before any work starts. Throws Failure naming the
// first argument that is missing, malformed or refused.
Command parseCommandLine(int argc, const char* const* argv);

void printUsage(std::FILE* out);

} // namespace encoder
