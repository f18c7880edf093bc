// The picture of a symbol as a JPEG, made with TurboJPEG: grayscale when both colours are
// grays, else in colour.
#pragma once

#include "caption.h"
#include "colour.h"
#include "logo.h"

#include <cstddef>
#include <memory>
#include <vector>

#include <qrencode.h>

namespace encoder {

class JpegImage
{
public:
    struct Deleter
    {
        void operator()(unsigned char* data) const;
    };

    JpegImage(unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    const unsigned char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }

private:
    std::unique_ptr<unsigned char, Deleter> data_;
    std::size_t size_;
};

// Draws the symbol in the colours with the quiet zone, each module moduleSize pixels square,
// and compresses it; a colour image keeps every chroma sample (4:4:4), so that module edges
// stay sharp. JPEG has no transparency: checkColours (values.h) refuses a transparent
// background before any drawing. A dpi above 0 is stated in the JFIF header as dots per inch; 0
// leaves the header as the library writes it (no unit, aspect ratio 1:1). Throws Failure when the
// JPEG library fails. A caption band that is not empty is drawn under the quiet zone, its ink
// in the foreground on the background. A logo is laid over its cleared area, in colour.
JpegImage renderJpeg(const QRcode& symbol, int moduleSize, int dpi, int quietZone,
                     const Colours& colours, const CaptionBand& caption, const LogoDrawing& logo);

// The pixels of the whole image, `channels` bytes each (1: gray, 3: red, green, blue; 4: with
// alpha), row after row: the symbol with its quiet zone, then the caption band's rows; dark
// and light hold a pixel's bytes. JPEG draws these, and PNG when a logo makes it full colour.
std::vector<unsigned char> symbolPixels(const QRcode& symbol, int moduleSize, int side,
                                        int quietZone, int channels, const unsigned char* dark,
                                        const unsigned char* light, const CaptionBand& caption);

} // namespace encoder
