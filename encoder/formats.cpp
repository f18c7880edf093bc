/*
 * Keeps the table that ties each image format to its names, MIME type and writer, together with
 * the lookups over it. SymbolImage::draw reaches a renderer through formatInfo and the row's write
 * pointer, so the renderers' different results are turned into one kind of byte vector here.
 */
#include "formats.h"

#include "jpeg_image.h"
#include "png_image.h"
#include "svg_image.h"

namespace encoder {

const std::vector<ImageFormatInfo>& imageFormats()
{
    // Built once, on the first call, even when several threads arrive together, and constant
    // afterwards, so callers may hold references into it. The lambdas capture nothing, which is
    // what lets them convert to the plain function pointer in write.
    static const std::vector<ImageFormatInfo> formats = {
        {Format::Jpeg, "jpeg", "JPEG", ".jpg", "image/jpeg",
         [](const QRcode& symbol, int moduleSize, int dpi, int quietZone, const Colours& colours,
            const CaptionBand& caption, const LogoDrawing& logo) {
             const JpegImage image =
                 renderJpeg(symbol, moduleSize, dpi, quietZone, colours, caption, logo);
             return std::vector<unsigned char>(image.data(), image.data() + image.size());
         }},
        {Format::Png, "png", "PNG", ".png", "image/png", renderPng},
        {Format::Svg, "svg", "SVG", ".svg", "image/svg+xml",
         [](const QRcode& symbol, int moduleSize, int dpi, int quietZone, const Colours& colours,
            const CaptionBand& caption, const LogoDrawing& logo) {
             const std::string image =
                 renderSvg(symbol, moduleSize, dpi, quietZone, colours, caption, logo);
             return std::vector<unsigned char>(image.begin(), image.end());
         }},
    };
    return formats;
}

const ImageFormatInfo& formatInfo(Format format)
{
    for (const ImageFormatInfo& info : imageFormats()) {
        if (info.format == format)
            return info;
    }
    // A value without a row gets the first one, JPEG, instead of a failure.
    return imageFormats().front();
}

std::string formatWords()
{
    const std::vector<ImageFormatInfo>& formats = imageFormats();
    std::string words;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (i > 0)
            words += i + 1 == formats.size() ? " or " : ", ";
        words += formats[i].word;
    }
    return words;
}

} // namespace encoder
