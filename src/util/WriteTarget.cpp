#include "util/WriteTarget.h"

#include "util/Umask.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// What a file of this type is called in a refusal.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a device");
}

} // namespace

QString writeTargetProblem(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat own {};
    if (::lstat(name.constData(), &own) != 0 || S_ISREG(own.st_mode))
        return QString();
    struct stat target = own;
    if (S_ISLNK(own.st_mode) && (::stat(name.constData(), &target) != 0 || S_ISREG(target.st_mode)))
        return QString(); // a link to nothing or to a file: the link itself is replaced
    return QStringLiteral("it is %1, not a file, and is never replaced")
        .arg(S_ISLNK(own.st_mode) ? QStringLiteral("a link to ") + kindOf(target.st_mode)
                                  : kindOf(own.st_mode));
}

mode_t replacementMode(const QString& path)
{
    struct stat own {};
    if (::lstat(QFile::encodeName(path).constData(), &own) != 0 || !S_ISREG(own.st_mode))
        return newFileMode();
    return own.st_mode & 0777 & newFileMode();
}
