// The picture of a symbol as a grayscale JPEG, made with TurboJPEG.
#pragma once

#include <cstddef>
#include <memory>

#include "caption.h"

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

// Draws the symbol black on white with the quiet zone, each module moduleSize pixels square,
// and compresses it. A dpi above 0 is stated in the JFIF header as dots per inch; 0 leaves
// the header as the library writes it (no unit, aspect ratio 1:1). Throws Failure when the
// JPEG library fails. A caption band that is not empty is drawn under the quiet zone, its
// ink dark on the light background.
JpegImage renderJpeg(const QRcode& symbol, int moduleSize, int dpi, int quietZone,
                     const CaptionBand& caption = {});

} // namespace encoder
