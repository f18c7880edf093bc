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

struct CompressorDeleter
{
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Compressor = std::unique_ptr<void, CompressorDeleter>;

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

std::vector<unsigned char> symbolPixels(const QRcode& symbol, int moduleSize, int side, int quietZone,
                                      int channels, const unsigned char* dark,
                                      const unsigned char* light, const CaptionBand& caption)
{
    const auto pixelBytes = static_cast<std::size_t>(channels);
    const auto rowBytes = static_cast<std::size_t>(side) * pixelBytes;
    const auto moduleWidth = static_cast<std::size_t>(moduleSize);
    const auto quietPixels = static_cast<std::size_t>(quietZone) * moduleWidth;
    const std::size_t symbolBytes = rowBytes * static_cast<std::size_t>(side);
    std::vector<unsigned char> pixels(symbolBytes + rowBytes * std::size_t(caption.height),
                                      light[0]);
    if (channels > 1) {
        for (std::size_t at = 0; at < pixels.size(); at += pixelBytes)
            std::memcpy(pixels.data() + at, light, pixelBytes);
    }
    if (caption.hasCoverage())
        drawCaptionPixels(caption, pixels.data() + symbolBytes, channels, dark, light);

    // Each module row is drawn once, then copied down for the remaining pixel rows.
    for (int y = 0; y < symbol.width; ++y) {
        unsigned char* first = pixels.data() + (quietPixels + y * moduleWidth) * rowBytes;
        const unsigned char* modules = symbol.data + static_cast<std::size_t>(y) * symbol.width;
        for (int x = 0; x < symbol.width; ++x) {
            // Bit 0 of each libqrencode module is set for a dark module.
            if (!(modules[x] & 1))
                continue;
            unsigned char* module = first + (quietPixels + x * moduleWidth) * pixelBytes;
            if (channels == 1) {
                std::memset(module, dark[0], moduleWidth);
                continue;
            }
            for (std::size_t pixel = 0; pixel < moduleWidth; ++pixel)
                std::memcpy(module + pixel * pixelBytes, dark, pixelBytes);
        }
        for (std::size_t row = 1; row < moduleWidth; ++row)
            std::memcpy(first + row * rowBytes, first, rowBytes);
    }
    return pixels;
}

void JpegImage::Deleter::operator()(unsigned char* data) const
{
    tjFree(data);
}

JpegImage renderJpeg(const QRcode& symbol, int moduleSize, int dpi, int quietZone,
                     const Colours& colours, const CaptionBand& caption,
                     const LogoDrawing& logo)
{
    const int side = (symbol.width + 2 * quietZone) * moduleSize;
    checkCaptionBand(caption, side, true);
    const int height = side + caption.height;
    const Colour& fore = colours.foreground;
    const Colour& back = colours.background;
    const unsigned char dark[] = {fore.red, fore.green, fore.blue};
    const unsigned char light[] = {back.red, back.green, back.blue};
    // A logo has colours of its own: the image is then in colour.
    const bool gray = fore.isGray() && back.isGray() && logo.empty();
    std::vector<unsigned char> pixels =
        symbolPixels(symbol, moduleSize, side, quietZone, gray ? 1 : 3, dark, light, caption);
    drawLogoPixels(logo, moduleSize, quietZone, side, 3, pixels.data());

    const Compressor compressor(tjInitCompress());
    if (!compressor)
        throw Failure(ExitStatus::Internal,
                      std::string("output: cannot start the JPEG compressor: ") +
                          tjGetErrorStr2(nullptr));
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    // The accurate transform: the fast one turns some pixels at module edges
    // from white to black (or back) outright, which costs the symbol its margin.
    int status = 0;
    if (gray) {
        // The gray pixels are the image's luminance plane as they stand, so they are
        // handed over as that plane: no colour conversion pass.
        const unsigned char* planes[] = {pixels.data()};
        const int strides[] = {side};
        status = tjCompressFromYUVPlanes(compressor.get(), planes, side, strides, height,
                                         TJSAMP_GRAY, &jpeg, &jpegSize, kJpegQuality,
                                         TJFLAG_ACCURATEDCT);
    } else {
        status = tjCompress2(compressor.get(), pixels.data(), side, side * 3, height, TJPF_RGB,
                             &jpeg, &jpegSize, TJSAMP_444, kJpegQuality, TJFLAG_ACCURATEDCT);
    }
    if (status != 0) {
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
