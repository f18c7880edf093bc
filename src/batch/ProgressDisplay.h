#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <chrono>

class QProgressBar;

namespace batch {

// The bar's text line, shown literally ("%" is no placeholder here).
void setProgressText(QProgressBar* bar, const QString& text);
QString progressText(const QProgressBar* bar);

// Sets the bar's value; values beyond its range show as full or empty (the
// bar would otherwise ignore them and keep its old value).
void setProgressValue(QProgressBar* bar, int value);

// Limits how often a bar is painted while a run changes it item after item:
// a paint costs more than a fast encoder call, and nobody can read a bar that
// changes hundreds of times a second. The bar's value and text are always
// current; only painting waits, at most `interval`. Everything is painted
// again when the refresh ends.
class ProgressRefresh
{
public:
    explicit ProgressRefresh(QProgressBar* bar,
                             std::chrono::milliseconds interval = std::chrono::milliseconds(40));
    ~ProgressRefresh();
    ProgressRefresh(const ProgressRefresh&) = delete;
    ProgressRefresh& operator=(const ProgressRefresh&) = delete;

    // Call before changing the bar.
    void aboutToChange();

private:
    void paintAgain();

    QProgressBar* m_bar;
    std::chrono::milliseconds m_interval;
    QElapsedTimer m_sincePaint;
    QTimer m_resume;
};

} // namespace batch
