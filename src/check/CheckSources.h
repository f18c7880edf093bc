#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace check {

// What a file to check holds, told from its first bytes (never its name alone).
enum class FileKind {
    Jpeg,
    Png,
    Svg,
    Pdf,
    OtherImage, // a picture Qt reads (BMP, TIFF, WebP, GIF ...)
    Empty,      // no bytes at all: a code that was lost
    NotAnImage, // anything else: listed as skipped
};

FileKind fileKindOf(const QString& path);

// One file to read: given by itself, or found in a folder given.
struct SourceFile
{
    QString path;
    QString folder; // the folder it was found in; empty when it was given by itself
    FileKind kind = FileKind::NotAnImage;
};

// Every file the paths stand for: a folder's files (not its subfolders) in
// name order, a file by itself; a file of a folder that is no image or PDF is
// skipped. A given path that cannot be read is refused with the reason.
struct Sources
{
    std::vector<SourceFile> files;
    QStringList skipped; // "path: reason"
};
bool listSources(const QStringList& paths, Sources* sources, QString* problem);

} // namespace check
