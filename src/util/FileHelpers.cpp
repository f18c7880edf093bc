/*
 * Answers questions about paths and deletes files in two stages: a plain removal, then a forced
 * one that adds owner write permission and throws on failure, which the quiet variant swallows.
 */
#include "util/FileHelpers.h"

#include "util/StatementFailure.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo::exists(path);
}

bool IsFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(path).isDir();
}

QString FileNamePart(const QString& text)
{
    // Without a backslash lastIndexOf gives -1, so mid(0) returns everything.
    return text.mid(text.lastIndexOf(u'\\') + 1);
}

void DeleteFileQuietly(const QString& path)
{
    // Handlers run here may change or delete the file themselves, so its state is looked at only
    // afterwards.
    QCoreApplication::processEvents();
    if (QFile::remove(path) || !QFileInfo::exists(path))
        return; // deleted, or nothing there to delete
    try {
        DeleteFileByScripting(path);
    } catch (const StatementFailure&) {
        // The file stays; the caller learns nothing of it.
    }
}

void DeleteFileByScripting(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        throw StatementFailure(QStringLiteral("File not found"));
    // The result is not checked: remove() decides, and its error is the one thrown.
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    if (!file.remove())
        throw StatementFailure(file.errorString());
}
