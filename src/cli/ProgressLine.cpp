/*
 * Draws a run's progress over itself on one line. update() limits how often that happens and
 * text() works out the figures. m_shown records whether a line is standing, which printLine() and
 * the destructor erase through clear().
 */
#include "cli/ProgressLine.h"

#include <QLocale>

namespace cli {

namespace {

constexpr qint64 kRedrawMs = 100;

// Carriage return, then erase to the end of the line.
constexpr char kEraseLine[] = "\r\033[K";

} // namespace

ProgressLine::ProgressLine(std::FILE* out, bool enabled, qsizetype total)
    : m_out(out), m_enabled(enabled), m_total(total)
{
    m_clock.start();
}

ProgressLine::~ProgressLine()
{
    clear();
}

QString ProgressLine::text(qsizetype done, qsizetype total, double seconds)
{
    const QLocale english(QLocale::English);
    QString line = QStringLiteral("%1/%2 items").arg(english.toString(done), english.toString(total));
    // Without an item done or time passed there is no rate to divide by. With 50 of 200 done in 10
    // seconds the rate is 5/s, and the other 150 give "0:30 left".
    if (done > 0 && seconds > 0) {
        const double rate = double(done) / seconds;
        line += QStringLiteral("  %1/s").arg(english.toString(qint64(rate + 0.5)));
        const qint64 left = qint64(double(total - done) / rate + 0.5);
        line += QStringLiteral("  %1:%2 left")
                    .arg(left / 60)
                    .arg(left % 60, 2, 10, QLatin1Char('0'));
    }
    return line;
}

void ProgressLine::update(qsizetype done)
{
    if (!m_enabled)
        return;
    const qint64 now = m_clock.elapsed();
    if (done < m_total && m_lastDraw >= 0 && now - m_lastDraw < kRedrawMs)
        return;
    m_lastDraw = now;
    std::fprintf(m_out, "%s%s", kEraseLine,
                 text(done, m_total, double(now) / 1000.0).toLocal8Bit().constData());
    std::fflush(m_out);
    m_shown = true;
}

void ProgressLine::printLine(const QString& line)
{
    clear();
    std::fprintf(m_out, "%s\n", line.toLocal8Bit().constData());
    std::fflush(m_out);
    // -1 lets the next update() redraw at once instead of waiting out the interval.
    m_lastDraw = -1;
}

void ProgressLine::clear()
{
    // A disabled line is never shown, so no escape codes are sent for it.
    if (!m_shown)
        return;
    std::fputs(kEraseLine, m_out);
    std::fflush(m_out);
    m_shown = false;
}

} // namespace cli
