/*
 * Writes the command's messages in local 8-bit encoding and quotes paths for them.
 */
#include "cli/CommandOutput.h"

namespace cli {

void say(std::FILE* err, const QString& line)
{
    std::fprintf(err, "%s: %s\n", kProgram, line.toLocal8Bit().constData());
}

QString quoted(const QString& path)
{
    return u'"' + path + u'"';
}

} // namespace cli
