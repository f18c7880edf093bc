#pragma once

#include <QCursor>
#include <QString>

// Loads a Windows cursor (.cur) file: the image through Qt's ICO reader, the
// hotspot from the file's directory entry. Throws StatementFailure when the
// file is not a cursor.
QCursor loadCursorFile(const QString& path);
