/*
 * Hands out one shared platform: the installed replacement if there is one, otherwise a Qt
 * platform.
 */
#include "platform/Platform.h"

#include "platform/QtPlatform.h"

namespace {

Platform* installed = nullptr;

} // namespace

Platform& platform()
{
    // Built on the first call, even when a replacement is installed.
    static QtPlatform qtPlatform;
    return installed ? *installed : qtPlatform;
}

void setPlatform(Platform* replacement)
{
    installed = replacement;
}
