#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <exception>
#include <functional>

namespace sheet {

// The steps of making a sheet, in order.
enum class SheetStep { Planning, Drawing, Checking, Saving };

// How far making a sheet has come, and the request to stop it, shared by the
// threads that make the sheet and the one that watches them: the makers count
// items and pages as they finish them and, between them, stop when asked by
// throwing SheetStopped; the watcher reads the counts and may ask for a stop
// from any thread.
class SheetProgress
{
public:
    // Told of every step begun and every count, on the thread that counted.
    using Listener = std::function<void(SheetStep step, qint64 done, qint64 total)>;

    SheetProgress() = default;
    // Stops, too, once that flag is set (the command line's signal flag).
    explicit SheetProgress(const std::atomic<bool>* alsoStop, Listener listener = {})
        : m_alsoStop(alsoStop), m_listener(std::move(listener))
    {
    }
    SheetProgress(const SheetProgress&) = delete;
    SheetProgress& operator=(const SheetProgress&) = delete;

    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop || (m_alsoStop && *m_alsoStop); }
    // Throws SheetStopped when a stop was asked for.
    void stopIfAsked() const;

    // The makers' side: a step of total items or pages begins; count of them
    // are done (and a stop asked for is honoured).
    void begin(SheetStep step, qint64 total);
    void advance(qint64 count = 1);

    // The watcher's side.
    SheetStep step() const { return m_step; }
    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }
    // The share of the whole work done, 0 to 1, each step weighted by the
    // time it takes (the check, when there is one, is most of it).
    double fraction(bool checked) const;
    // "Drawing page 12 of 477…"
    QString text() const;

private:
    const std::atomic<bool>* m_alsoStop = nullptr;
    Listener m_listener;
    std::atomic<bool> m_stop{false};
    std::atomic<SheetStep> m_step{SheetStep::Planning};
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
};

// A sheet stopped on request before it was saved: nothing was written, and an
// earlier file at the target is as it was.
class SheetStopped : public std::exception
{
public:
    const char* what() const noexcept override { return "the sheet was stopped"; }
};

// Counts on a progress that may be absent.
inline void stopIfAsked(const SheetProgress* progress)
{
    if (progress)
        progress->stopIfAsked();
}
inline void begin(SheetProgress* progress, SheetStep step, qint64 total)
{
    if (progress)
        progress->begin(step, total);
}
inline void advance(SheetProgress* progress, qint64 count = 1)
{
    if (progress)
        progress->advance(count);
}

} // namespace sheet
