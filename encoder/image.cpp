#include "image.h"

#include "jpeg_image.h"
#include "png_image.h"
#include "svg_image.h"
#include "symbol.h"
#include "values.h"

#include <string>

namespace encoder {

namespace {

Symbol checkedSymbol(const EncodeRequest& request)
{
    checkTextNotEmpty(request.text);
    checkTextFitsMode(request.text, request.mode);
    return encodeSymbol(request);
}

} // namespace

Modules makeModules(const EncodeRequest& request)
{
    const Symbol symbol = checkedSymbol(request);
    Modules modules;
    modules.width = symbol->width;
    const std::size_t count = std::size_t(symbol->width) * std::size_t(symbol->width);
    modules.dark.resize(count);
    // libqrencode marks a dark module by the lowest bit of its byte.
    for (std::size_t i = 0; i < count; ++i)
        modules.dark[i] = symbol->data[i] & 1;
    return modules;
}

std::vector<unsigned char> makeImage(const EncodeRequest& request)
{
    const Symbol symbol = checkedSymbol(request);
    // The text may have grown into a larger version than the one the size was checked for.
    checkImageWidth(symbol->width, request.moduleSize);
    switch (request.format) {
    case Format::Jpeg: {
        const JpegImage image = renderJpeg(*symbol, request.moduleSize, request.dpi);
        return std::vector<unsigned char>(image.data(), image.data() + image.size());
    }
    case Format::Png:
        return renderPng(*symbol, request.moduleSize, request.dpi);
    case Format::Svg: {
        const std::string image = renderSvg(*symbol, request.moduleSize, request.dpi);
        return std::vector<unsigned char>(image.begin(), image.end());
    }
    }
    return {};
}

} // namespace encoder
