#include "batch/ProgressDisplay.h"

#include <QProgressBar>

namespace batch {

void setProgressText(QProgressBar* bar, const QString& text)
{
    // The format treats %p, %v and %m as placeholders and %% as one "%".
    QString format = text;
    format.replace(u'%', QStringLiteral("%%"));
    bar->setFormat(format);
}

QString progressText(const QProgressBar* bar)
{
    // The format as set, "%%" read back as "%"; the bar's own text() is empty
    // while its value is below the range.
    const QString format = bar->format();
    QString text;
    text.reserve(format.size());
    for (qsizetype i = 0; i < format.size(); ++i) {
        text.append(format[i]);
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'%')
            ++i;
    }
    return text;
}

void setProgressValue(QProgressBar* bar, int value)
{
    bar->setValue(qBound(bar->minimum(), value, bar->maximum()));
}

ProgressRefresh::ProgressRefresh(QProgressBar* bar, std::chrono::milliseconds interval)
    : m_bar(bar), m_interval(interval)
{
    m_resume.setSingleShot(true);
    QObject::connect(&m_resume, &QTimer::timeout, [this] { paintAgain(); });
}

ProgressRefresh::~ProgressRefresh()
{
    m_bar->setUpdatesEnabled(true);
}

void ProgressRefresh::aboutToChange()
{
    const qint64 since = m_sincePaint.isValid() ? m_sincePaint.elapsed() : m_interval.count();
    if (since >= m_interval.count()) {
        paintAgain();
        return;
    }
    if (m_bar->updatesEnabled()) {
        m_bar->setUpdatesEnabled(false);
        m_resume.start(int(m_interval.count() - since));
    }
}

void ProgressRefresh::paintAgain()
{
    m_resume.stop();
    m_bar->setUpdatesEnabled(true); // repaints the whole bar
    m_sincePaint.start();
}

} // namespace batch
