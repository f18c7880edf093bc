#include "batch/RunFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace batch {

namespace {

const QString kPrefix = QStringLiteral("Varnholt-");

// The folders of the runs in progress, each with its work before the program ends.
QHash<QString, std::function<void()>>& openFolders()
{
    static QHash<QString, std::function<void()>> folders;
    return folders;
}

QString folderTemplate()
{
    return QDir::tempPath() + u'/' + kPrefix + QString::number(::getpid()) +
           QStringLiteral("-XXXXXX");
}

// True only when the process is known to be gone; a process of another user
// (EPERM) still runs.
bool processIsGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

bool ownedByThisUser(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid();
}

} // namespace

RunFolder::RunFolder() : m_folder(folderTemplate())
{
    if (m_folder.isValid())
        openFolders().insert(m_folder.path(), {});
}

RunFolder::~RunFolder()
{
    openFolders().remove(m_folder.path());
}

void RunFolder::setBeforeProgramEnd(std::function<void()> work)
{
    if (m_folder.isValid())
        openFolders().insert(m_folder.path(), std::move(work));
}

void removeOpenRunFolders()
{
    // Taken out first: the work may end the run, whose folder then leaves the list.
    const QHash<QString, std::function<void()>> folders = std::exchange(openFolders(), {});
    for (auto folder = folders.cbegin(); folder != folders.cend(); ++folder) {
        if (folder.value())
            folder.value()();
        QDir(folder.key()).removeRecursively();
    }
}

void removeOrphanedRunFolders(const QString& parent)
{
    static const QRegularExpression name(QStringLiteral("\\AVarnholt-([0-9]{1,9})-[A-Za-z0-9]{6}\\z"));
    const QDir folder(parent.isEmpty() ? QDir::tempPath() : parent);
    const QStringList entries =
        folder.entryList({kPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = name.match(entry);
        if (!match.hasMatch())
            continue;
        const QString path = folder.filePath(entry);
        // removeRecursively removes links, never what they point to.
        if (processIsGone(match.captured(1).toLongLong()) && ownedByThisUser(path))
            QDir(path).removeRecursively();
    }
}

} // namespace batch
