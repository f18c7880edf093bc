// The picture of a symbol as an SVG file: one path of the dark modules on a square of the
// background.
#pragma once

#include "colour.h"

#include <string>

#include <qrencode.h>

namespace encoder {

// One user unit per module; the view box holds the symbol and its quiet zone. The outer size
// makes each module moduleSize pixels, or, with a dpi above 0, moduleSize dots at that
// resolution given in millimetres. The path is filled with the foreground, the square with
// the background; a transparent background has no square. Nothing of the encoded text goes
// into the file.
std::string renderSvg(const QRcode& symbol, int moduleSize, int dpi, int quietZone,
                      const Colours& colours);

} // namespace encoder
