#pragma once

#include "cli/BatchOptions.h"
#include "cli/InputItems.h"

#include <atomic>
#include <cstdio>

namespace cli {

// --check: reads every code in the paths given and holds them against the
// items of the input, then says what it found (a line per problem and a
// summary on `err`, the report where asked). Returns the command's exit
// status: 0 when every item is ok and nothing else was found.
int runCheck(const BatchOptions& options, InputItems& input, std::FILE* err, bool errIsTerminal,
             const std::atomic<bool>& stop);

} // namespace cli
