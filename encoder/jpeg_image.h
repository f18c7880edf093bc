// The picture of a symbol as a JPEG, made with TurboJPEG: grayscale when both colours are
// grays, else in colour.
#pragma once

#include "caption.h"
#include "colour.h"

#include <cstddef>
#include <memory>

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
// in the foreground on the background.
JpegImage renderJpeg(const QRcode& symbol, int moduleSize, int dpi, int quietZone,
                     const Colours& colours, const CaptionBand& caption);

} // namespace encoder
