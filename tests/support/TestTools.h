#pragma once

// Small helpers several suites share.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include <sys/wait.h>
#include <unistd.h>

// The child widget of that object name; a missing one ends the test program,
// since every later step would fail on it.
template <typename T> T* child(QWidget& parent, const QString& name)
{
    auto* widget = parent.findChild<T*>(name);
    if (!widget)
        qFatal("no widget %s", qPrintable(name));
    return widget;
}

// What a program (pdfinfo, pdftotext, zbarimg ...) printed on standard
// output; "<failed>", with its standard error as a warning, when it did not
// end well, so that a comparison fails.
inline QByteArray runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return QByteArray("<failed>");
    }
    return process.readAllStandardOutput();
}

// The number of a process that has ended and been reaped: no process has it
// until the system gives it out again.
inline pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}
