#include "util/Umask.h"

#include <sys/stat.h>

namespace {

mode_t readUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Initialised while the program loads, before main() and before any thread.
const mode_t processUmask = readUmask();

} // namespace

mode_t newFileMode()
{
    return 0666 & ~processUmask;
}
