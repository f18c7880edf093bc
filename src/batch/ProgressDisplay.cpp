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
    return bar->text();
}

void setProgressValue(QProgressBar* bar, int value)
{
    bar->setValue(qBound(bar->minimum(), value, bar->maximum()));
}

} // namespace batch
