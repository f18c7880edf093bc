// The encoding modes: one row each, read by the encoder, the window's datatype
// list and the command line's --mode.
#pragma once

#include "request.h"

#include <vector>

namespace encoder {

struct ModeInfo
{
    Mode mode;
    const char* word;   // the encoding= value: "Byte"; empty for Automatic
    const char* name;   // in messages: "Byte", "automatic"
    const char* option; // the --mode word: "byte", "auto"
    const char* label;  // the window's datatype item ("Binary/byte"); nullptr: not offered there
};

// Every mode, in the window's order, Automatic last.
const std::vector<ModeInfo>& encodingModes();
const ModeInfo& modeInfo(Mode mode);

} // namespace encoder
