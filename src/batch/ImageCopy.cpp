#include "batch/ImageCopy.h"

#include "util/DisplayText.h"
#include "util/StatementFailure.h"
#include "util/Umask.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace batch {

namespace {

int (*closeDescriptor)(int) = ::close;

// A failed save names the file it concerns; a very long name is shortened.
[[noreturn]] void refuse(const QString& target, const QString& reason)
{
    throw StatementFailure(QStringLiteral("Cannot save \"%1\": %2")
                               .arg(shortenedForDisplay(target), reason));
}

} // namespace

void setCloseForTesting(int (*close)(int))
{
    closeDescriptor = close ? close : ::close;
}

namespace {

// Refuses a target that must not be replaced and gives the mode the image takes:
// that of the file it replaces, or that of a new file.
mode_t checkTarget(const QString& target)
{
    // The system takes a path only up to a NUL: the file would land under
    // another name than the one asked for.
    if (target.contains(QChar(0)))
        refuse(target, QStringLiteral("the name holds a NUL character"));
    // A rename replaces a read-only file (and root may write to any file),
    // so the file's own permission bits decide.
    const QFileInfo existing(target);
    if (existing.isFile() &&
        (!existing.isWritable() || !existing.permissions().testFlag(QFileDevice::WriteOwner)))
        refuse(target, qt_error_string(EACCES));
    struct stat earlier {};
    return existing.isFile() && ::stat(QFile::encodeName(target).constData(), &earlier) == 0
               ? earlier.st_mode & 07777
               : newFileMode();
}

// Writes the image under a temporary name beside the target and renames it
// over the target.
void writeBesideAndRename(const QByteArray& image, const QString& target, mode_t mode)
{
    // A short hidden name beside the target, so that any target name the
    // file system takes can be reached by the rename.
    QByteArray part =
        QFile::encodeName(QFileInfo(target).path() + QStringLiteral("/.XXXXXX.part"));
    const int descriptor = ::mkostemps(part.data(), 5, O_CLOEXEC);
    if (descriptor < 0)
        refuse(target, qt_error_string(errno));
    bool written = true;
    for (qsizetype done = 0; written && done < image.size();) {
        const ssize_t n = ::write(descriptor, image.constData() + done, size_t(image.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EINTR)
            written = false;
    }
    int error = written ? 0 : errno;
    if (written && ::fchmod(descriptor, mode) != 0)
        error = errno;
    // A network file system may report a full disk or quota only when the
    // file is closed: the copy counts only once the close has succeeded.
    if (closeDescriptor(descriptor) != 0 && error == 0)
        error = errno;
    // The rename swaps the complete copy in at once (no flush to disk: the
    // images are not worth a disk flush each).
    if (error == 0 && std::rename(part.constData(), QFile::encodeName(target).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(part.constData());
        refuse(target, qt_error_string(error));
    }
}

} // namespace

void copyReplacing(const QString& source, const QString& target)
{
    const mode_t mode = checkTarget(target);
    // The source is a temporary image that goes once it has been copied. On
    // the same file system moving it is the same copy at the cost of a rename,
    // and just as atomic; across file systems the bytes are copied.
    if (::chmod(QFile::encodeName(source).constData(), mode) == 0) {
        if (std::rename(QFile::encodeName(source).constData(),
                        QFile::encodeName(target).constData()) == 0)
            return;
        if (errno != EXDEV)
            refuse(target, qt_error_string(errno));
    }

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        refuse(target, in.errorString());
    const QByteArray image = in.readAll();
    if (in.error() != QFileDevice::NoError)
        refuse(target, in.errorString());
    writeBesideAndRename(image, target, mode);
}

void saveReplacing(const QByteArray& image, const QString& target)
{
    writeBesideAndRename(image, target, checkTarget(target));
}

} // namespace batch
