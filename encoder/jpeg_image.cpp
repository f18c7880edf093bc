#include "jpeg_image.h"

#include "failure.h"
#include "request.h"

#include <cstring>
#include <string>
#include <vector>

#include <turbojpeg.h>

namespace encoder {

namespace {

// High enough that the edges of one-pixel-wide features survive the block transform; a
// grayscale image has no chroma to subsample.
constexpr int kJpegQuality = 92;
constexpr unsigned char kDark = 0;
constexpr unsigned char kLight = 255;

struct CompressorDeleter
{
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Compressor = std::unique_ptr<void, CompressorDeleter>;

// The pixels of the whole image, one byte each, row after row.
std::vector<unsigned char> drawSymbol(const QRcode& symbol, int moduleSize, int side)
{
    const auto pixelsPerSide = static_cast<std::size_t>(side);
    const auto moduleWidth = static_cast<std::size_t>(moduleSize);
    const auto quietPixels = static_cast<std::size_t>(kQuietZoneModules) * moduleWidth;
    std::vector<unsigned char> pixels(pixelsPerSide * pixelsPerSide, kLight);

    // Each module row is drawn once, then copied down for the remaining pixel rows.
    for (int y = 0; y < symbol.width; ++y) {
        unsigned char* first = pixels.data() + (quietPixels + y * moduleWidth) * pixelsPerSide;
        const unsigned char* modules = symbol.data + static_cast<std::size_t>(y) * symbol.width;
        for (int x = 0; x < symbol.width; ++x) {
            // Bit 0 of each libqrencode module is set for a dark module.
            if (modules[x] & 1)
                std::memset(first + quietPixels + x * moduleWidth, kDark, moduleWidth);
        }
        for (std::size_t row = 1; row < moduleWidth; ++row)
            std::memcpy(first + row * pixelsPerSide, first, pixelsPerSide);
    }
    return pixels;
}

} // namespace

void JpegImage::Deleter::operator()(unsigned char* data) const
{
    tjFree(data);
}

JpegImage renderJpeg(const QRcode& symbol, int moduleSize)
{
    const int side = (symbol.width + 2 * kQuietZoneModules) * moduleSize;
    const std::vector<unsigned char> pixels = drawSymbol(symbol, moduleSize, side);

    const Compressor compressor(tjInitCompress());
    if (!compressor)
        throw Failure(ExitStatus::Internal,
                      std::string("output: cannot start the JPEG compressor: ") +
                          tjGetErrorStr2(nullptr));
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    // The gray pixels are the image's luminance plane as they stand, so they are
    // handed over as that plane: no colour conversion pass.
    const unsigned char* planes[] = {pixels.data()};
    const int strides[] = {side};
    if (tjCompressFromYUVPlanes(compressor.get(), planes, side, strides, side, TJSAMP_GRAY, &jpeg,
                                &jpegSize, kJpegQuality, 0) != 0) {
        tjFree(jpeg);
        throw Failure(ExitStatus::Internal, std::string("output: cannot compress the image: ") +
                                                tjGetErrorStr2(compressor.get()));
    }
    return JpegImage(jpeg, jpegSize);
}

} // namespace encoder
