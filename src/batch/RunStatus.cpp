/*
 * Words the progress and the end of a run. runStatusText builds the status line from a RunStatus,
 * whose msLeft follows the convention of timeLeftMs that a negative value means unknown;
 * timeLeftText then rounds the time to a fitting unit. runEndDetail words the closing message. The
 * functions keep no state, so they can be called in any order.
 */
#include "batch/RunStatus.h"

#include <QDir>
#include <QLocale>

#include <cmath>

namespace batch {

namespace {

// The fixed English locale groups digits as in 1,200 whatever the system's language, to match the
// English sentences around it.
QString number(qsizetype n)
{
    return QLocale(QLocale::English).toString(n);
}

// "1 image", "3 images"
QString counted(qsizetype n, const char* one, const char* many)
{
    return number(n) + u' ' + QLatin1String(n == 1 ? one : many);
}

} // namespace

QString runStatusText(const RunStatus& status)
{
    switch (status.phase) {
    case RunStatus::Phase::Idle:
        return QString();
    case RunStatus::Phase::Checking:
        return QStringLiteral("Checking %1 of %2 texts…")
            .arg(number(status.done), number(status.total));
    case RunStatus::Phase::Running:
        break;
    }
    QString text = QStringLiteral("%1 of %2").arg(number(status.done), number(status.total));
    if (status.failed > 0)
        text += QStringLiteral(", %1 failed").arg(number(status.failed));
    if (status.msLeft >= 0)
        text += QStringLiteral(", ") + timeLeftText(status.msLeft);
    return text;
}

qint64 timeLeftMs(qint64 elapsedMs, qsizetype done, qsizetype total)
{
    // Guards the division below against zero items, and holds back an estimate until a full second
    // has been measured.
    if (done <= 0 || elapsedMs < 1000)
        return -1;
    if (done >= total)
        return 0;
    // Assumes the remaining items take the average time so far: 30 of 120 done in 60,000 ms gives
    // 2,000 ms each, so 180,000 ms for the other 90.
    return qint64(double(elapsedMs) / double(done) * double(total - done));
}

QString timeLeftText(qint64 ms)
{
    // Rounds up to whole seconds, so 40,001 ms counts as 41 s; the max below turns 0 into "about 1
    // s left".
    const qint64 seconds = (ms + 999) / 1000;
    if (seconds < 60)
        return QStringLiteral("about %1 s left").arg(std::max<qint64>(seconds, 1));
    // Rounds to the nearest minute: 90 s gives 2 min. 3,570 s already gives 60 and so goes on to
    // the hours as "1 h 0 min".
    const qint64 minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return QStringLiteral("about %1 min left").arg(minutes);
    return QStringLiteral("about %1 h %2 min left").arg(minutes / 60).arg(minutes % 60);
}

QString runEndDetail(qsizetype saved, qsizetype failed, const QStringList& folders)
{
    QString text;
    if (saved == 0) {
        text = QStringLiteral("No image was saved.");
    } else if (folders.size() > 1) {
        text = QStringLiteral("%1 saved in %2 folders, the last %3.")
                   .arg(counted(saved, "image", "images"), number(folders.size()),
                        QDir::toNativeSeparators(folders.last()));
    } else {
        // value(0) gives an empty string for an empty list, where first() would need an entry.
        text =
            QStringLiteral("%1 saved in %2.")
                .arg(counted(saved, "image", "images"), QDir::toNativeSeparators(folders.value(0)));
    }
    if (failed > 0)
        text += QStringLiteral("\r\n%1 got no image; %2 marked in the list.")
                    .arg(counted(failed, "item", "items"),
                         failed == 1 ? QStringLiteral("it is") : QStringLiteral("they are"));
    return text;
}

QString openFolderButton()
{
    return QStringLiteral("Open Folder");
}

QString stopRunButton()
{
    return QStringLiteral("Stop Run");
}

} // namespace batch
