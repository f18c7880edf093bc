// The command line: its one options table, the usage text and the checks of every value.
#pragma once

#include "request.h"

#include <cstdio>
#include <optional>
#include <string_view>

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

// The numeric test for the module size, the same rule as the application's: blanks (spaces)
// around it ignored, an optional sign, digits with an optional decimal point and fraction
// (".5" and "5." too), an optional exponent.
std::optional<double> parseNumber(std::string_view text);

// Refuses a module size that makes the image of a symbol with the given number of modules
// wider than kMaxImageWidth.
void checkImageWidth(int modules, int moduleSize);

} // namespace encoder
