#include "util/Pause.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

void Pause(double seconds)
{
    if (!(seconds > 0))
        return;
    const QDeadlineTimer deadline(static_cast<qint64>(seconds * 1000.0 + 0.5), Qt::PreciseTimer);
    // A local event loop handles events as they come and sleeps in between;
    // the timer ends it when the time is up.
    while (!deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(deadline.remainingTime(), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}
