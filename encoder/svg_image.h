// The picture of a symbol as an SVG file: one path of the dark modules on a white square.
#pragma once

#include <string>

#include "caption.h"

#include <qrencode.h>

namespace encoder {

// One user unit per module; the view box holds the symbol and its quiet zone. The outer size
// makes each module moduleSize pixels, or, with a dpi above 0, moduleSize dots at that
// resolution given in millimetres. Nothing of the encoded text goes into the file. A caption
// band that is not empty makes the image taller by its height, its lines written as text
// elements centred under the quiet zone.
std::string renderSvg(const QRcode& symbol, int moduleSize, int dpi, int quietZone,
                      const CaptionBand& caption = {});

// The font families a caption asks for, the generic family last: a drawing program or
// browser without the first takes the next.
inline constexpr const char* kCaptionFontFamilies =
    "Liberation Sans, DejaVu Sans, Arial, sans-serif";

} // namespace encoder
