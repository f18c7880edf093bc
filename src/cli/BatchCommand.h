#pragma once

#include <QStringList>

#include <atomic>
#include <cstdio>

namespace cli {

// Exit statuses of varnholt-batch.
enum ExitStatus : int {
    AllSaved = 0,
    SomeFailed = 1,
    SetupError = 2, // a bad option or value, an unreadable input, no usable output folder
};

// Runs the command with its arguments (without the program name): usage on
// standard output, progress, failed items and the summary on `err`. Stops
// after the item being saved once `stop` becomes true.
int runBatchCommand(const QStringList& arguments, std::FILE* err, bool errIsTerminal,
                    const std::atomic<bool>& stop);

} // namespace cli
