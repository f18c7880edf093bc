/*
 * Turns the counts of the threads making a sheet into a share of the work done and a line of text.
 * begin() sets a step's total and zeroes its count, advance() adds to it, and both tell the
 * listener. The values are separate atomics, so a watcher may briefly pair one step with another's
 * count.
 */
#include "sheet/SheetProgress.h"

#include <QLocale>

#include <algorithm>

namespace sheet {

namespace {

// Each step's share of the time, from the sheet benchmark: the symbols, the
// pages drawn, the pages read back, the rename.
constexpr double kCheckedShares[] = {0.06, 0.34, 0.60, 0};
constexpr double kUncheckedShares[] = {0.15, 0.85, 0, 0};

} // namespace

void SheetProgress::stopIfAsked() const
{
    if (stopRequested())
        throw SheetStopped();
}

void SheetProgress::begin(SheetStep step, qint64 total)
{
    // Before anything is stored, so a stop leaves the last step's counts as they were and the new
    // step unannounced.
    stopIfAsked();
    m_total = total;
    m_done = 0;
    m_step = step;
    if (m_listener)
        m_listener(step, 0, total);
}

void SheetProgress::advance(qint64 count)
{
    // The sum from this very addition, so that threads counting at once do not report each other's
    // totals.
    const qint64 done = m_done += count;
    if (m_listener)
        m_listener(m_step, done, m_total);
    stopIfAsked();
}

double SheetProgress::fraction(bool checked) const
{
    const double* shares = checked ? kCheckedShares : kUncheckedShares;
    const int step = int(m_step.load());
    // Earlier steps count in full: 30 of 120 pages drawn of a checked sheet give 0.06 + 0.34 *
    // 0.25 = 0.145.
    double before = 0;
    for (int i = 0; i < step; ++i)
        before += shares[i];
    const qint64 total = m_total;
    const double within = total > 0 ? std::clamp(double(m_done) / double(total), 0.0, 1.0) : 0;
    return std::min(1.0, before + shares[step] * within);
}

QString SheetProgress::text() const
{
    const QLocale english(QLocale::English);
    // The count is of finished pages, so the one being drawn is the next, held at the total after
    // the last.
    const QString done = english.toString(std::min(m_done.load() + 1, m_total.load()));
    const QString total = english.toString(m_total.load());
    switch (m_step.load()) {
    case SheetStep::Planning:
        return QStringLiteral("Making the codes: %1 of %2…")
            .arg(english.toString(m_done.load()), total);
    case SheetStep::Drawing:
        return QStringLiteral("Drawing page %1 of %2…").arg(done, total);
    case SheetStep::Checking:
        return QStringLiteral("Reading the codes back: %1 of %2 pages…")
            .arg(english.toString(m_done.load()), total);
    case SheetStep::Saving:
        break;
    }
    return QStringLiteral("Saving the sheet…");
}

} // namespace sheet
