#pragma once

// Small helpers several suites share.

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>

#include <functional>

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

// Runs `act` on the modal dialog once it is up, then makes sure it is closed,
// so that a failing check cannot leave the test waiting on an open dialog.
inline void whenModalShown(std::function<void(QWidget&)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        poll->stop();
        poll->deleteLater();
        act(*modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
            dialog->reject();
    });
    poll->start();
}
