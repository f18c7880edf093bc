/*
 * Turns one command line into an image file by running parse, check, read, render and write in a
 * fixed order inside one try block. Steps report trouble by throwing, and the handlers turn that
 * into a message and an exit status.
 */
#include "program.h"

#include "arguments.h"
#include "atomic_file.h"
#include "caption.h"
#include "failure.h"
#include "image.h"
#include "logo.h"

#include <new>
#include <vector>

namespace encoder {

namespace {

int fail(std::FILE* err, ExitStatus status, const char* message)
{
    std::fprintf(err, "QRCode: %s\n", message);
    return static_cast<int>(status);
}

} // namespace

int runProgram(int argc, const char* const* argv, std::FILE* out, std::FILE* err)
{
    try {
        Command command = parseCommandLine(argc, argv);
        if (command.help) {
            printUsage(out);
            return static_cast<int>(ExitStatus::Ok);
        }
        EncodeRequest& request = command.request;
        // Comes before the logo and caption are read, so a path refused here costs no reading or
        // drawing.
        checkOutputPath(request.outputPath);
        if (!request.logoPath.empty())
            request.logo = readLogoFile(request.logoPath);

        const CaptionBand caption =
            request.captionPath.empty() ? CaptionBand() : readCaptionFile(request.captionPath);
        const std::vector<unsigned char> image = makeImage(request, caption);
        // The whole image is in memory by now, so a failure in an earlier step leaves the output
        // path unwritten.
        writeFileAtomically(request.outputPath, image.data(), image.size());
        return static_cast<int>(ExitStatus::Ok);
    } catch (const Failure& failure) {
        return fail(err, failure.status(), failure.what());
    } catch (const std::bad_alloc&) {
        // Exceptions other than these two types pass on to the caller.
        return fail(err, ExitStatus::Internal, "out of memory");
    }
}

} // namespace encoder
