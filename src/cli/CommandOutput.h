#pragma once

#include <QString>

#include <cstdio>

namespace cli {

inline constexpr char kProgram[] = "varnholt-batch";

// One line on standard error (or `err`), the program's name first.
void say(std::FILE* err, const QString& line);

// A path in double quotes, as the messages name files.
QString quoted(const QString& path);

} // namespace cli
