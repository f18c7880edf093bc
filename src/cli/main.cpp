// varnholt-batch: the window's batch run from the command line, without a display.

#include "cli/BatchCommand.h"

#include <QCoreApplication>
#include <QStringList>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

std::atomic<bool> stopRequested{false};
volatile std::sig_atomic_t stopSignal = 0;

void requestStop(int signal)
{
    stopSignal = signal;
    stopRequested = true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    // Ctrl+C (or a polite kill) ends the run after the image being saved; the
    // program then ends by the signal, as the shell expects.
    struct sigaction action = {};
    action.sa_handler = requestStop;
    // No SA_RESTART: a read of standard input that waits for a terminal ends.
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    const int status =
        cli::runBatchCommand(arguments, stderr, ::isatty(STDERR_FILENO) != 0, stopRequested);
    if (stopSignal != 0) {
        std::signal(stopSignal, SIG_DFL);
        std::raise(stopSignal);
    }
    return status;
}
