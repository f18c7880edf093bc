#pragma once

#include <QString>

#include <optional>

// What `varnholt --help` prints: the window program's options.
QString windowUsageText();

// Answers --help and --version on standard output before any window exists, so
// both work without a display. Returns the exit status when one was answered.
std::optional<int> answerInformationOption(int argc, const char* const* argv);
