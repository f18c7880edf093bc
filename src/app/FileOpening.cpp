/*
 * Turns dropped data into a list of files and opens such a list in order. The drop filter uses
 * droppedFiles() both to decide whether a drag is welcome and to collect the files, then hands
 * them to openFiles() from the event loop. Neighbouring text files are gathered and read together,
 * while a table or a missing file first flushes those gathered so far.
 */
#include "app/FileOpening.h"

#include "dialogs/TableCommand.h"
#include "items/LoadTextFile.h"
#include "platform/Platform.h"
#include "util/ApplicationInfo.h"
#include "view/WindowControls.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// Goes by the last suffix alone, in any letter case: "a.b.CSV" is a table, "a.csv.txt" is not. The
// content is not looked at.
bool isTableName(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("tsv"), Qt::CaseInsensitive) == 0;
}

// The hourglass counts as running too, even when the busy flag is not set.
bool running(const WindowControls& form)
{
    return form.busy || form.windowPointer() == WindowPointer::Hourglass;
}

} // namespace

QList<RecentFile> droppedFiles(const QMimeData* data)
{
    QList<RecentFile> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (path.isEmpty() || QFileInfo(path).isDir())
            continue;
        files.append({isTableName(path) ? RecentFile::Kind::Table : RecentFile::Kind::Text, path});
    }
    return files;
}

void openFiles(WindowControls& form, const QList<RecentFile>& files)
{
    QStringList texts; // text files waiting to be read as one addition
    // Empties the list as it passes it on, so no file is read twice. With a.txt, b.txt, c.csv and
    // d.txt, the calls are a and b together, table c, then d.
    const auto readTexts = [&] {
        if (!texts.isEmpty())
            items::openTextFiles(form, std::exchange(texts, {}));
    };
    for (const RecentFile& file : files) {
        // The form may be closed while an earlier file's dialog or message is up; the remaining
        // files are then dropped.
        if (form.unloaded())
            return;
        if (!QFileInfo::exists(file.path)) {
            readTexts();
            forgetRecentFile(file.path);
            platform().showMessage(
                form.widget(), applicationTitle(),
                QStringLiteral("%1 cannot be found: it may have been moved, renamed or deleted. "
                               "It is taken off the recent files.")
                    .arg(QDir::toNativeSeparators(file.path)));
            continue;
        }
        if (file.kind == RecentFile::Kind::Text) {
            texts.append(file.path);
            continue;
        }
        readTexts();
        table::openTable(form, file.path);
    }
    readTexts();
}

// Only a reference to the form is kept, so the form must outlive the filter.
ListDropFilter::ListDropFilter(WindowControls& form, QObject* parent)
    : QObject(parent), m_form(form)
{
}

bool ListDropFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (running(m_form) || droppedFiles(drag->mimeData()).isEmpty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        // True keeps the event from the list's own drag handling, whether it was accepted or
        // ignored.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QList<RecentFile> files = droppedFiles(drop->mimeData());
        if (running(m_form) || files.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // The files open once the drop has ended: a dialog shown inside the
        // drop would keep the program the files came from waiting.
        QTimer::singleShot(0, this, [this, files] { openFiles(m_form, files); });
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
