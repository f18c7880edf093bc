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

namespace {

std::chrono::milliseconds throttleInterval{80};

} // namespace

std::chrono::milliseconds ProgressThrottle::progressInterval()
{
    return throttleInterval;
}

void ProgressThrottle::setProgressInterval(std::chrono::milliseconds interval)
{
    throttleInterval = interval;
}

ProgressThrottle::ProgressThrottle(QProgressBar* bar, std::chrono::milliseconds interval)
    : m_bar(bar), m_interval(interval), m_value(bar->value()), m_text(progressText(bar))
{
    m_later.setSingleShot(true);
    QObject::connect(&m_later, &QTimer::timeout, [this] { flush(); });
}

void ProgressThrottle::update()
{
    const qint64 since = m_sinceShown.isValid() ? m_sinceShown.elapsed() : m_interval.count();
    if (since >= m_interval.count())
        flush();
    else if (!m_later.isActive())
        m_later.start(int(m_interval.count() - since));
}

void ProgressThrottle::flush()
{
    m_later.stop();
    setProgressValue(m_bar, m_value);
    setProgressText(m_bar, m_text);
    m_sinceShown.start();
    if (onShown)
        onShown();
}

} // namespace batch
