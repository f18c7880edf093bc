#include "pipeline/ImageCopy.h"

#include "util/DisplayText.h"
#include "util/Umask.h"
#include "util/StatementFailure.h"
#include "util/WriteTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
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

// The system's reason, in plain words where its own would mislead: a folder
// that exists but makes no files (such as /proc) says "No such file", and a
// mount point says "Invalid cross-device link".
QString plainReason(int error, const QString& folder)
{
    if (error == ENOENT && QFileInfo(folder).isDir())
        return QStringLiteral("the folder \"%1\" does not take new files")
            .arg(shortenedForDisplay(folder));
    if (error == EXDEV || error == EBUSY)
        return QStringLiteral("it is a mount point, which cannot be replaced");
    return qt_error_string(error);
}

} // namespace

void setCloseForTesting(int (*close)(int))
{
    closeDescriptor = close ? close : ::close;
}

namespace {

// A file being written is named after the process writing it and holds a lock
// while it is open, so that one left by a killed writer can be told from one
// another process is still writing.
const QString kPartPrefix = QStringLiteral(".varnholt-");

// The name a writer of this process gives a file while it writes it, for mkostemps().
QByteArray partTemplate(const QString& folder)
{
    return QFile::encodeName(folder + u'/' + kPartPrefix + QString::number(::getpid()) +
                             QStringLiteral("-XXXXXX.part"));
}

// Removes the part files that writers which are gone left in the folder: the
// process named is not running and nobody holds the file's lock. Files of
// other programs, of other users and of living writers stay.
void removeStaleParts(const QString& folder)
{
    static const QRegularExpression partName(QStringLiteral("^\\.varnholt-(\\d+)-[A-Za-z0-9]{6}\\.part$"));
    const QStringList candidates = QDir(folder).entryList(
        {kPartPrefix + QStringLiteral("*.part")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates) {
        const QRegularExpressionMatch match = partName.match(name);
        bool number = false;
        const pid_t writer = pid_t(match.captured(1).toLongLong(&number));
        if (!match.hasMatch() || !number || writer <= 0 || writer == ::getpid() ||
            ::kill(writer, 0) == 0 || errno != ESRCH)
            continue;
        const QByteArray path = QFile::encodeName(folder + u'/' + name);
        const int descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        struct stat info {};
        if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            ::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(descriptor);
    }
}

// Cleans each folder once per process, before the first file is written there. A run
// writes into one folder: the folder last asked for, as given, skips the look-up.
void removeStalePartsOnce(const QString& folder)
{
    static std::mutex lock;
    static std::set<QString> cleaned;
    static QString last;
    const std::lock_guard<std::mutex> held(lock);
    if (folder == last)
        return;
    if (cleaned.insert(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())).second)
        removeStaleParts(folder);
    last = folder;
}

// Refuses a target that must not be replaced and gives the mode the image takes.
mode_t checkTarget(const QString& target)
{
    // The system takes a path only up to a NUL: the file would land under
    // another name than the one asked for.
    if (target.contains(QChar(0)))
        refuse(target, QStringLiteral("the name holds a NUL character"));
    // Nothing at all under the name, the common case of a run into a fresh folder:
    // nothing to refuse, and a new file's mode.
    const QByteArray name = QFile::encodeName(target);
    struct stat own {};
    if (::lstat(name.constData(), &own) != 0 && errno == ENOENT) {
        removeStalePartsOnce(QFileInfo(target).path());
        return newFileMode();
    }
    if (const QString problem = writeTargetProblem(target); !problem.isEmpty())
        refuse(target, problem);
    removeStalePartsOnce(QFileInfo(target).path());
    // A rename replaces a read-only file (and root may write to any file),
    // so the file's own permission bits decide.
    const QFileInfo existing(target);
    if (existing.isFile() &&
        (!existing.isWritable() || !existing.permissions().testFlag(QFileDevice::WriteOwner)))
        refuse(target, qt_error_string(EACCES));
    return replacementMode(target);
}

// Writes the image under a temporary name beside the target and renames it
// over the target.
void writeBesideAndRename(const QByteArray& image, const QString& target, mode_t mode)
{
    // A short hidden name beside the target, so that any target name the
    // file system takes can be reached by the rename.
    const QString folder = QFileInfo(target).path();
    QByteArray part = partTemplate(folder);
    const int descriptor = ::mkostemps(part.data(), 5, O_CLOEXEC);
    if (descriptor < 0)
        refuse(target, plainReason(errno, folder));
    ::flock(descriptor, LOCK_EX | LOCK_NB);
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
        refuse(target, plainReason(error, folder));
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

QString fileCreationProblem(const QString& folder)
{
    QByteArray part = partTemplate(folder);
    const int descriptor = ::mkostemps(part.data(), 5, O_CLOEXEC);
    if (descriptor < 0)
        return qt_error_string(errno);
    ::close(descriptor);
    ::unlink(part.constData());
    return QString();
}

void saveReplacing(const QByteArray& image, const QString& target)
{
    writeBesideAndRename(image, target, checkTarget(target));
}

} // namespace batch
