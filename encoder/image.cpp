#include "image.h"

#include "formats.h"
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

// The colours are checked before the text, as the QRCode program checks its keys.
Symbol checkedImageSymbol(const EncodeRequest& request)
{
    checkColours(request);
    return checkedSymbol(request);
}

} // namespace

Modules makeModules(const EncodeRequest& request)
{
    checkContrast(request.colours);
    Symbol symbol = checkedSymbol(request);
    Modules modules;
    if (request.logo)
        modules.logo = placeLogo(request, symbol);
    modules.width = symbol->width;
    const std::size_t count = std::size_t(symbol->width) * std::size_t(symbol->width);
    modules.dark.resize(count);
    // libqrencode marks a dark module by the lowest bit of its byte.
    for (std::size_t i = 0; i < count; ++i)
        modules.dark[i] = symbol->data[i] & 1;
    return modules;
}

SymbolImage::SymbolImage(const EncodeRequest& request)
    : request_(request), symbol_(checkedImageSymbol(request))
{
    if (request.logo)
        logoArea_ = placeLogo(request, symbol_);
    request_.text.clear(); // not needed once the symbol holds it
    // The text may have grown into a larger version than the one the size was checked for;
    // a print size is worked out for the symbol's own version.
    moduleSize_ =
        request.codeMicrometres > 0 ? printModuleSize(request, symbol_->width) : request.moduleSize;
    checkImageWidth(symbol_->width, moduleSize_, request.quietZone);
}

std::vector<unsigned char> SymbolImage::draw(const CaptionBand& caption) const
{
    return formatInfo(request_.format)
        .write(*symbol_, moduleSize_, request_.dpi, request_.quietZone, request_.colours, caption,
               LogoDrawing{request_.logo.get(), logoArea_});
}

std::vector<unsigned char> makeImage(const EncodeRequest& request)
{
    return SymbolImage(request).draw();
}

std::vector<unsigned char> makeImage(const EncodeRequest& request, const CaptionBand& caption)
{
    return SymbolImage(request).draw(caption);
}

} // namespace encoder
