#pragma once

#include <QString>

// True when the path names an existing file or folder; false on any failure.
bool FileExists(const QString& path);
// True when the path names an existing folder; false on any failure.
bool IsFolder(const QString& path);
// The text after the last backslash; the whole text when it has none.
QString FileNamePart(const QString& text);
// Yields to pending events, then deletes the file; a file marked read-only is
// deleted through the forced deletion. Never fails towards the caller.
void DeleteFileQuietly(const QString& path);
// Forced deletion: makes the file writable, then removes it. Throws StatementFailure.
void DeleteFileByScripting(const QString& path);
