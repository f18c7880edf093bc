// One request made into the bytes of its image file, in memory: the encoder's whole work
// short of writing the file.
#pragma once

#include "request.h"

#include <cstddef>
#include <vector>

namespace encoder {

// Checks the text against the mode, encodes the symbol, checks the image width and draws
// the image in the requested format (request.outputPath is not used). Throws Failure with
// the same status and message the QRCode program gives for the request. Safe to call from
// several threads at once.
std::vector<unsigned char> makeImage(const EncodeRequest& request);

// The modules of a symbol, without its quiet zone: width rows of width modules, row by row,
// 1 for dark.
struct Modules
{
    int width = 0;
    std::vector<unsigned char> dark;
    bool isDark(int x, int y) const { return dark[std::size_t(y) * std::size_t(width) + std::size_t(x)] != 0; }
};

// Checks the text and the colours' contrast and encodes the symbol as makeImage does,
// without drawing it (request.moduleSize and the format are not used). Throws Failure as
// makeImage does.
Modules makeModules(const EncodeRequest& request);

} // namespace encoder
