#include "batch/ImageCopy.h"

#include "util/StatementFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace batch {

namespace {

// The permissions a newly made file gets: read and write for all, less the umask.
QFileDevice::Permissions newFilePermissions()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions permissions;
    if (mode & S_IRUSR)
        permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR)
        permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP)
        permissions |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP)
        permissions |= QFileDevice::WriteGroup;
    if (mode & S_IROTH)
        permissions |= QFileDevice::ReadOther;
    if (mode & S_IWOTH)
        permissions |= QFileDevice::WriteOther;
    return permissions;
}

} // namespace

void copyReplacing(const QString& source, const QString& target)
{
    // A rename replaces a read-only file (and root may write to any file),
    // so the file's own permission bits decide.
    const QFileInfo existing(target);
    if (existing.isFile() &&
        (!existing.isWritable() || !existing.permissions().testFlag(QFileDevice::WriteOwner)))
        throw StatementFailure(qt_error_string(EACCES));

    const QFileDevice::Permissions permissions =
        existing.isFile() ? existing.permissions() : newFilePermissions();
    // The source is a temporary image that goes once it has been copied. On
    // the same file system moving it is the same copy at the cost of a rename,
    // and just as atomic; across file systems the bytes are copied.
    if (QFile::setPermissions(source, permissions)) {
        if (std::rename(QFile::encodeName(source).constData(),
                        QFile::encodeName(target).constData()) == 0)
            return;
        if (errno != EXDEV)
            throw StatementFailure(qt_error_string(errno));
    }

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw StatementFailure(in.errorString());
    const QByteArray image = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw StatementFailure(in.errorString());

    // A short hidden name beside the target, so that any target name the
    // file system takes can be reached by the rename.
    QTemporaryFile part(existing.path() + QStringLiteral("/.XXXXXX.part"));
    if (!part.open())
        throw StatementFailure(part.errorString());
    if (part.write(image) != image.size() || !part.flush())
        throw StatementFailure(part.errorString());
    part.setPermissions(permissions);
    // The rename swaps the complete copy in at once (no flush to disk: the
    // images are not worth a disk flush each).
    if (std::rename(QFile::encodeName(part.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0)
        throw StatementFailure(qt_error_string(errno));
    part.setAutoRemove(false);
}

} // namespace batch
