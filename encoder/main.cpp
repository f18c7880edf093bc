// QRCode: writes one QR code image per call, for a caller that starts it once per item and
// judges success by the file it leaves behind.

#include "arguments.h"
#include "atomic_file.h"
#include "failure.h"
#include "image.h"

#include <cstdio>
#include <new>
#include <vector>

using namespace encoder;

namespace {

int fail(ExitStatus status, const char* message)
{
    std::fprintf(stderr, "QRCode: %s\n", message);
    return static_cast<int>(status);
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

        const std::vector<unsigned char> image = makeImage(request);
        writeFileAtomically(request.outputPath, image.data(), image.size());
        return static_cast<int>(ExitStatus::Ok);
    } catch (const Failure& failure) {
        return fail(failure.status(), failure.what());
    } catch (const std::bad_alloc&) {
        return fail(ExitStatus::Internal, "out of memory");
    }
}
