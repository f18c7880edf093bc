// QRCode: writes one QR code image per call, for a caller that starts it once per item and
// judges success by the file it leaves behind.

#include "arguments.h"
#include "atomic_file.h"
#include "failure.h"
#include "jpeg_image.h"
#include "png_image.h"
#include "svg_image.h"
#include "symbol.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

using namespace encoder;

namespace {

int fail(ExitStatus status, const char* message)
{
    std::fprintf(stderr, "QRCode: %s\n", message);
    return static_cast<int>(status);
}

// Draws the symbol in the requested format and writes the file into place.
void writeImage(const QRcode& symbol, const EncodeRequest& request)
{
    switch (request.format) {
    case Format::Jpeg: {
        const JpegImage image = renderJpeg(symbol, request.moduleSize, request.dpi);
        writeFileAtomically(request.outputPath, image.data(), image.size());
        return;
    }
    case Format::Png: {
        const std::vector<unsigned char> image = renderPng(symbol, request.moduleSize, request.dpi);
        writeFileAtomically(request.outputPath, image.data(), image.size());
        return;
    }
    case Format::Svg: {
        const std::string image = renderSvg(symbol, request.moduleSize, request.dpi);
        writeFileAtomically(request.outputPath,
                            reinterpret_cast<const unsigned char*>(image.data()), image.size());
        return;
    }
    }
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const Command command = parseCommandLine(argc, argv);
        if (command.help) {
            printUsage(stdout);
            return static_cast<int>(ExitStatus::Ok);
        }
        const EncodeRequest& request = command.request;
        checkOutputPath(request.outputPath);

        const Symbol symbol = encodeSymbol(request);
        // The text may have grown into a larger version than the one the size was checked for.
        checkImageWidth(symbol->width, request.moduleSize);
        writeImage(*symbol, request);
        return static_cast<int>(ExitStatus::Ok);
    } catch (const Failure& failure) {
        return fail(failure.status(), failure.what());
    } catch (const std::bad_alloc&) {
        return fail(ExitStatus::Internal, "out of memory");
    }
}
