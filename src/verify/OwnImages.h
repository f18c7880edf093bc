#pragma once

#include "verify/ReadBack.h"

#include <QByteArray>

namespace verify {

// Narrow readers of the files the encoder itself writes, which the check takes
// before the general decoders: each reads the file's own bytes, but only in
// exactly the layout the encoder writes, and gives the very pixels the general
// decoder gives for it. Anything else (another layout, a chunk or element more,
// a damaged byte) gives false and is left to the general decoder, which then
// judges the file as it always has.

// A PNG file of 8-bit or fewer gray bits or palette indexes a pixel, not
// interlaced, with only the IHDR, PLTE and tRNS (a palette image), pHYs, IDAT and
// IEND chunks, every checksum right and every index in the palette: its pixels
// as libpng gives them in 8-bit gray, laid on white. The gray of each palette
// entry is libpng's own, from an image of one pixel of each entry.
bool ownPngPicture(const QByteArray& bytes, GrayPicture* picture);

// An SVG image exactly as the encoder writes one without a caption: a view box
// of whole modules, an optional background rectangle and one path of module
// rectangles, in plain colours. Its pixels as librsvg draws it on white at
// `pixelsPerUnit` (a whole number) pixels a unit of its view box.
bool ownSvgPicture(const QByteArray& bytes, int pixelsPerUnit, GrayPicture* picture);

} // namespace verify
