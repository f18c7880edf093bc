// The picture of a symbol as a PNG, made with libpng: grayscale for black on white, else a
// palette of the colours.
#pragma once

#include "caption.h"
#include "colour.h"
#include "logo.h"

#include <vector>

#include <qrencode.h>

namespace encoder {

// Draws the symbol with the quiet zone, each module moduleSize pixels square, one bit per
// pixel. Black on white is a grayscale image; other colours are a palette of the foreground
// and the background, whose entry a tRNS chunk makes fully transparent when the background
// is. A dpi above 0 is stated in a pHYs chunk (dots per metre, rounded); 0 states no
// resolution. Throws Failure when the PNG library fails. A caption band that is not empty is
// drawn under the quiet zone, and the image then has 4 bits a pixel for the edges of the
// text: 16 shades of gray, or a palette of 16 steps from the foreground to the background
// (the steps' opacity falling with them when the background is transparent).
// A logo makes it a palette image of the fewest bits that hold the two colours (or the caption's
// 16 steps), then the logo's colours as laid over its cleared area, quantised to the entries
// left (LogoPicture::paletted); their opacity in a tRNS chunk over a transparent background.
std::vector<unsigned char> renderPng(const QRcode& symbol, int moduleSize, int dpi, int quietZone,
                                     const Colours& colours, const CaptionBand& caption,
                                     const LogoDrawing& logo);

// A picture of width by height pixels of red, green, blue and alpha as a PNG file. Throws
// Failure when the PNG library fails.
std::vector<unsigned char> encodeRgbaPng(int width, int height,
                                         const std::vector<unsigned char>& rgba);
// Any PNG file's pixels as 8-bit red, green, blue and alpha; false when the bytes are not a
// PNG image or a side is larger than maxSide.
bool decodeRgbaPng(const std::vector<unsigned char>& png, int maxSide, int& width, int& height,
                   std::vector<unsigned char>& rgba);

// The same image without a logo written through libpng's row writer throughout. renderPng
// writes an image without a caption itself, in the chunks this gives and with the same
// rows, deflated by libdeflate instead of zlib; and an image with a logo itself too.
std::vector<unsigned char> renderPngThroughLibpng(const QRcode& symbol, int moduleSize, int dpi,
                                                  int quietZone, const Colours& colours,
                                                  const CaptionBand& caption);

} // namespace encoder
