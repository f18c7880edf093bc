// The picture of a symbol as a 1-bit PNG, made with libpng: grayscale for black on white,
// else a two-colour palette.
#pragma once

#include "colour.h"

#include <vector>

#include <qrencode.h>

namespace encoder {

// Draws the symbol with the quiet zone, each module moduleSize pixels square, one bit per
// pixel. Black on white is a grayscale image; other colours are a palette of the foreground
// and the background, whose entry a tRNS chunk makes fully transparent when the background
// is. A dpi above 0 is stated in a pHYs chunk (dots per metre, rounded); 0 states no
// resolution. Throws Failure when the PNG library fails.
std::vector<unsigned char> renderPng(const QRcode& symbol, int moduleSize, int dpi, int quietZone,
                                     const Colours& colours);

} // namespace encoder
