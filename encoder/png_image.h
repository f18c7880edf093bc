// The picture of a symbol as a 1-bit grayscale PNG, made with libpng.
#pragma once

#include <vector>

#include "caption.h"

#include <qrencode.h>

namespace encoder {

// Draws the symbol black on white with the quiet zone, each module moduleSize pixels square,
// one bit per pixel. A dpi above 0 is stated in a pHYs chunk (dots per metre, rounded);
// 0 states no resolution. Throws Failure when the PNG library fails. A caption band that is
// not empty is drawn under the quiet zone, and the image is then 4-bit grayscale, for the
// edges of the text.
std::vector<unsigned char> renderPng(const QRcode& symbol, int moduleSize, int dpi, int quietZone,
                                     const CaptionBand& caption = {});

} // namespace encoder
