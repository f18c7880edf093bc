#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace cli {

// The progress of a run on one line of a terminal, rewritten in place: items
// done of the total, the rate, and the time left. Lines printed through it
// (failed items) appear above the progress line. When disabled (standard
// error is not a terminal, or --quiet) only those lines are written.
class ProgressLine
{
public:
    ProgressLine(std::FILE* out, bool enabled, qsizetype total);
    ~ProgressLine();

    // Redraws at most ten times a second, and always for the last item.
    void update(qsizetype done);
    // Prints one whole line, then leaves the progress line to the next update.
    void printLine(const QString& line);
    // Takes the progress line off the terminal.
    void clear();

    // "1,234/10,000 items  456/s  0:20 left"
    static QString text(qsizetype done, qsizetype total, double seconds);

private:
    std::FILE* m_out;
    bool m_enabled;
    bool m_shown = false;
    qsizetype m_total;
    QElapsedTimer m_clock;
    qint64 m_lastDraw = -1;
};

} // namespace cli
