// varnholt-batch: the window's batch run from the command line, without a display.

#include "cli/BatchCommand.h"
#include "cli/BatchOptions.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

std::atomic<bool> stopRequested{false};
volatile std::sig_atomic_t stopSignal = 0;

void requestStop(int signal)
{
    stopSignal = signal;
    stopRequested = true;
}

// Qt's own notes (a runtime folder defaulted, a font substituted) are not the
// user's business on a command line; what goes wrong is reported by the
// program itself.
void keepQtQuiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv)
{
    // A print sheet and a caption draw text, which needs a GUI application;
    // nothing is ever shown, so no display is needed either.
    std::unique_ptr<QCoreApplication> application;
    if (cli::needsFonts(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(keepQtQuiet);
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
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
