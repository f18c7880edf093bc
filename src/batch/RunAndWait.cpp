#include "batch/RunAndWait.h"

#include "batch/CommandLine.h"
#include "batch/Creep.h"
#include "batch/ProgressDisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>

namespace batch {

int settledWindowStyle(std::optional<int> windowStyle)
{
    if (!windowStyle || *windowStyle < 0 || *windowStyle > 6)
        return 6;
    return *windowStyle;
}

int startFailureResult(int errorNumber)
{
    return static_cast<int>(static_cast<qint64>(errorNumber) - 2147221504LL);
}

int startErrorNumber(const QProcess& process)
{
    // QProcess reports the child's failed exec as "<call>: <system reason>".
    const QString reason = process.errorString();
    for (int number = 1; number < 256; ++number) {
        if (reason.endsWith(QStringLiteral(": ") + qt_error_string(number)))
            return number;
    }
    const QFileInfo program(process.program());
    return program.exists() ? EACCES : ENOENT;
}

int RunAndWait(const QString& command, std::optional<int> windowStyle, QProgressBar* bar,
               const QString& savedText, int value, int count, std::chrono::milliseconds cycle)
{
    QStringList arguments = splitCommandLine(command);
    const QString program = arguments.takeFirst();
    return RunProgramAndWait(program, arguments, windowStyle, bar, savedText, value, count, cycle);
}

int RunProgramAndWait(const QString& program, const QStringList& arguments,
                      std::optional<int> windowStyle, QProgressBar* bar, const QString& savedText,
                      int value, int count, std::chrono::milliseconds cycle, RunDetails* details)
{
    settledWindowStyle(windowStyle);

    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(details ? QProcess::ForwardedOutputChannel
                                          : QProcess::ForwardedChannels);
    // Keeps the first bytes of standard error and drops the rest, so a
    // program that writes without end cannot fill the memory.
    auto keepErrorOutput = [&process, details] {
        if (!details)
            return;
        const QByteArray more = process.readAllStandardError();
        const qsizetype room = kErrorOutputLimit - details->errorOutput.size();
        if (room > 0)
            details->errorOutput.append(more.left(room));
    };
    process.start(program, arguments);
    if (!process.waitForStarted(-1)) {
        const int error = startErrorNumber(process);
        if (details)
            details->startFailure = qt_error_string(error);
        return startFailureResult(error);
    }

    // Each cycle lets the window handle what has come in, then waits for the
    // program up to the cycle's end; a program that has ended ends the wait.
    int cycles = 0;
    bool waitingShown = false;
    for (;;) {
        const QDeadlineTimer cycleEnd(cycle, Qt::PreciseTimer);
        QCoreApplication::processEvents();
        if (process.state() != QProcess::NotRunning)
            process.waitForFinished(int(cycleEnd.remainingTime()));
        const bool stillActive = process.state() != QProcess::NotRunning;
        keepErrorOutput();
        if (bar) {
            ++cycles;
            if (cycles >= kFirstWaitingCycle) {
                setProgressText(bar, waitingText(savedText, cycles));
                waitingShown = true;
                if (const std::optional<int> creep = creepValue(count, value, cycles))
                    setProgressValue(bar, *creep);
            }
        }
        if (!stillActive)
            break;
    }

    // A bar the wait left alone keeps its text: a run may have changed it
    // meanwhile.
    if (bar && (waitingShown || savedText.isEmpty()))
        setProgressText(bar, savedText.isEmpty() ? QStringLiteral("Progress Bar") : savedText);
    if (process.exitStatus() == QProcess::CrashExit)
        return 128 + process.exitCode();
    return process.exitCode();
}

} // namespace batch
