// The picture of a symbol as an SVG file: one path of the dark modules on a square of the
// background.
#pragma once

#include "caption.h"
#include "colour.h"
#include "logo.h"

#include <string>

#include <qrencode.h>

namespace encoder {

// One user unit per module; the view box holds the symbol and its quiet zone. The outer size
// makes each module moduleSize pixels, or, with a dpi above 0, moduleSize dots at that
// resolution given in millimetres. The path is filled with the foreground, the square with
// the background; a transparent background has no square. Nothing of the encoded text goes
// into the file. A caption band that is not empty makes the image taller by its height, its
// lines written as text elements in the foreground, centred under the quiet zone. A logo is an
// image element over its cleared area, its picture embedded as a data: PNG.
std::string renderSvg(const QRcode& symbol, int moduleSize, int dpi, int quietZone,
                      const Colours& colours, const CaptionBand& caption, const LogoDrawing& logo);

// The font families a caption asks for, the generic family last: a drawing program or
// browser without the first takes the next.
inline constexpr const char* kCaptionFontFamilies =
    "Liberation Sans, DejaVu Sans, Arial, sans-serif";

} // namespace encoder
