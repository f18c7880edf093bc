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

// The pixels of the whole image, one byte each, row after row: the symbol with its quiet
// zone, then the caption band's rows.
std::vector<unsigned char> drawSymbol(const QRcode& symbol, int moduleSize, int side, int quietZone,
                                      const CaptionBand& caption)
{
    const auto pixelsPerSide = static_cast<std::size_t>(side);
    const auto moduleWidth = static_cast<std::size_t>(moduleSize);
    const auto quietPixels = static_cast<std::size_t>(quietZone) * moduleWidth;
    std::vector<unsigned char> pixels(pixelsPerSide * (pixelsPerSide + std::size_t(caption.height)),
                                      kLight);
    if (caption.hasCoverage())
        drawCaptionRows(caption, pixels.data() + pixelsPerSide * pixelsPerSide);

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

// TurboJPEG 2.1 has no way to set the density, but it always opens a grayscale file with the
// 16-byte JFIF APP0 segment, whose fields sit at fixed offsets: SOI (2), APP0 marker (2),
// length (2), "JFIF\0" (5), version (2), then units, X density and Y density.
constexpr unsigned char kJfifStart[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10,
                                        'J',  'F',  'I',  'F',  0x00};
constexpr std::size_t kJfifUnitsAt = 13;
constexpr unsigned char kDotsPerInch = 1;

// Writes the resolution into the JFIF header. Returns false when the file does not start with
// one.
bool stateDensity(unsigned char* jpeg, std::size_t size, int dpi)
{
    if (size < kJfifUnitsAt + 5 || std::memcmp(jpeg, kJfifStart, sizeof kJfifStart) != 0)
        return false;
    unsigned char* field = jpeg + kJfifUnitsAt;
    field[0] = kDotsPerInch;
    for (int axis = 0; axis < 2; ++axis) {
        field[1 + 2 * axis] = static_cast<unsigned char>(dpi >> 8);
        field[2 + 2 * axis] = static_cast<unsigned char>(dpi & 0xFF);
    }
    return true;
}

} // namespace

void JpegImage::Deleter::operator()(unsigned char* data) const
{
    tjFree(data);
}

JpegImage renderJpeg(const QRcode& symbol, int moduleSize, int dpi, int quietZone,
                     const CaptionBand& caption)
{
    const int side = (symbol.width + 2 * quietZone) * moduleSize;
    checkCaptionBand(caption, side, true);
    const int height = side + caption.height;
    const std::vector<unsigned char> pixels =
        drawSymbol(symbol, moduleSize, side, quietZone, caption);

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
    // The accurate transform: the fast one turns some pixels at module edges
    // from white to black (or back) outright, which costs the symbol its margin.
    if (tjCompressFromYUVPlanes(compressor.get(), planes, side, strides, height, TJSAMP_GRAY, &jpeg,
                                &jpegSize, kJpegQuality, TJFLAG_ACCURATEDCT) != 0) {
        tjFree(jpeg);
        throw Failure(ExitStatus::Internal, std::string("output: cannot compress the image: ") +
                                                tjGetErrorStr2(compressor.get()));
    }
    JpegImage image(jpeg, jpegSize);
    if (dpi > 0 && !stateDensity(jpeg, jpegSize, dpi))
        throw Failure(ExitStatus::Internal,
                      "dpi: the JPEG library wrote no JFIF header to state the resolution in");
    return image;
}

} // namespace encoder
