#include "batch/ImageCopy.h"

#include "app/StatementFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace batch {

void copyReplacing(const QString& source, const QString& target)
{
    // A rename replaces a read-only file (and root may write to any file),
    // so the file's own permission bits decide.
    const QFileInfo existing(target);
    if (existing.isFile()
        && (!existing.isWritable() || !existing.permissions().testFlag(QFileDevice::WriteOwner)))
        throw StatementFailure(qt_error_string(EACCES));

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw StatementFailure(in.errorString());
    const QByteArray image = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw StatementFailure(in.errorString());

    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw StatementFailure(out.errorString());
    if (out.write(image) != image.size()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        throw StatementFailure(reason);
    }
    if (!out.commit())
        throw StatementFailure(out.errorString());
}

} // namespace batch
