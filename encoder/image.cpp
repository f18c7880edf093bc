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

} // namespace

Modules makeModules(const EncodeRequest& request)
{
    checkContrast(request.colours);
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
    checkColours(request);
    const Symbol symbol = checkedSymbol(request);
    // The text may have grown into a larger version than the one the size was checked for;
    // a print size is worked out for the symbol's own version.
    const int moduleSize =
        request.codeMicrometres > 0 ? printModuleSize(request, symbol->width) : request.moduleSize;
    checkImageWidth(symbol->width, moduleSize, request.quietZone);
    return formatInfo(request.format)
        .write(*symbol, moduleSize, request.dpi, request.quietZone, request.colours);
}

} // namespace encoder
