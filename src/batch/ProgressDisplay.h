#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

class QProgressBar;

namespace batch {

// The bar's text line, shown literally ("%" is no placeholder here).
void setProgressText(QProgressBar* bar, const QString& text);
QString progressText(const QProgressBar* bar);

// Sets the bar's value; values beyond its range show as full or empty (the
// bar would otherwise ignore them and keep its old value).
void setProgressValue(QProgressBar* bar, int value);

// Limits how often a run changes its bar: a change costs a paint, more than
// a fast encoder call, and nobody can read a bar that changes hundreds of
// times a second. The newest value and text are shown at once when the last
// change was shown at least `interval` ago, else when the interval is over
// (as the window handles its events); the newest state is always shown in the
// end. The bar itself paints whenever it is asked to, so it is never blank.
class ProgressThrottle
{
public:
    explicit ProgressThrottle(QProgressBar* bar,
                              std::chrono::milliseconds interval = progressInterval());
    ProgressThrottle(const ProgressThrottle&) = delete;
    ProgressThrottle& operator=(const ProgressThrottle&) = delete;

    // The newest state; shown when update() or flush() says so.
    void setValue(int value) { m_value = value; }
    void setText(const QString& text) { m_text = text; }
    int value() const { return m_value; }
    const QString& text() const { return m_text; }
    // Shows the newest state now or when the interval is over.
    void update();
    // Shows the newest state now.
    void flush();
    // Called whenever a state is shown (the run's status line follows the bar).
    std::function<void()> onShown;

    // The interval of new throttles (80 ms unless a test changes it).
    static std::chrono::milliseconds progressInterval();
    static void setProgressInterval(std::chrono::milliseconds interval);

private:
    QProgressBar* m_bar;
    std::chrono::milliseconds m_interval;
    int m_value = 0;
    QString m_text;
    QElapsedTimer m_sinceShown;
    QTimer m_later;
};

} // namespace batch
