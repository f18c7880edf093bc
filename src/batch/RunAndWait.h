#pragma once

#include <QString>

#include <chrono>
#include <optional>

class QProgressBar;
class QProcess;

namespace batch {

// How long one wait cycle of RunAndWait lasts at most.
inline constexpr std::chrono::milliseconds kWaitCycle{100};

// The window style a program is started with: missing or outside 0 to 6 is 6.
// This platform starts programs without windows, so the style changes nothing.
int settledWindowStyle(std::optional<int> windowStyle);

// The result for a program that could not be started: the system's error
// number minus 2147221504.
int startFailureResult(int errorNumber);

// The system's error number behind a failed start of the process.
int startErrorNumber(const QProcess& process);

// What a run of a program left to tell besides its exit status.
struct RunDetails
{
    // The start of what the program wrote to standard error (at most
    // kErrorOutputLimit bytes); the rest is read and dropped.
    QByteArray errorOutput;
    // Why the program could not be started (the system's reason); empty when it ran.
    QString startFailure;
};

inline constexpr qsizetype kErrorOutputLimit = 4096;

// Starts the program of a command line (split by the standard Windows rules,
// never handed to a shell) and waits until it has ended, letting the window
// handle its events at the start of every cycle. Each cycle ends after `cycle`
// or as soon as the program ends. With a bar, from the 50th cycle on the bar
// shows `savedText` and how long it has waited, and its value creeps on at
// cycles 50, 200, 350 ...; at the end the bar's text is `savedText` again
// when the wait changed it, and "Progress Bar" when `savedText` is empty.
// Returns the program's exit status (128 + the signal number when it crashed),
// or startFailureResult when it could not be started; a failed start leaves
// the bar untouched. The program's output goes where this program's goes.
int RunAndWait(const QString& command, std::optional<int> windowStyle = std::nullopt,
               QProgressBar* bar = nullptr, const QString& savedText = QString(), int value = 0,
               int count = 0, std::chrono::milliseconds cycle = kWaitCycle);

// RunAndWait for a program given by its path as it is and its arguments. With
// `details`, standard error is kept there instead of passed on.
int RunProgramAndWait(const QString& program, const QStringList& arguments,
                      std::optional<int> windowStyle, QProgressBar* bar, const QString& savedText,
                      int value, int count, std::chrono::milliseconds cycle,
                      RunDetails* details = nullptr);

} // namespace batch
