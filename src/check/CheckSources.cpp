/*
 * Turns the paths a user names into the list of files to check, each with its kind. listSources
 * takes files as they are and looks one level into folders, and fileKindOf judges each file by its
 * content rather than its name. A named path that cannot be used ends the listing with a problem,
 * while an unsuitable entry inside a folder is only noted as skipped.
 */
#include "check/CheckSources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QXmlStreamReader>

namespace check {

namespace {

QString quoted(const QString& path)
{
    return u'"' + path + u'"';
}

// True when the text starts an XML document whose root element is <svg>.
bool startsSvg(const QByteArray& head)
{
    // The head may end in the middle of the document. The reader then stops with an error, atEnd()
    // turns true and the answer is false unless the root element came before the cut.
    QXmlStreamReader xml(head);
    while (!xml.atEnd()) {
        // The first start element is the root, so it alone decides; a declaration or comments
        // before it are passed over.
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.name() == QLatin1String("svg");
    }
    return false;
}

} // namespace

FileKind fileKindOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gets the same answer as one of an unknown type, so a caller
    // that needs the reason must open it itself first.
    if (!file.open(QIODevice::ReadOnly))
        return FileKind::NotAnImage;
    const QByteArray head = file.read(4096);
    if (head.isEmpty())
        return FileKind::Empty;
    if (head.startsWith("\xFF\xD8\xFF"))
        return FileKind::Jpeg;
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return FileKind::Png;
    if (head.startsWith("%PDF-"))
        return FileKind::Pdf;
    // The cheap look at the first character spares other files the XML parser.
    if (head.trimmed().startsWith('<') && startsSvg(head))
        return FileKind::Svg;
    file.close();
    // Qt is asked last, as it opens the file again by its path; the formats above have kinds of
    // their own and must not end up as OtherImage.
    if (!QImageReader::imageFormat(path).isEmpty())
        return FileKind::OtherImage;
    return FileKind::NotAnImage;
}

// Stops at the first bad path. Whatever earlier paths added stays in `sources`, so its content is
// only complete when the result is true.
bool listSources(const QStringList& paths, Sources* sources, QString* problem)
{
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.exists()) {
            *problem = QStringLiteral("%1 does not exist").arg(quoted(path));
            return false;
        }
        if (!info.isReadable()) {
            *problem = QStringLiteral("%1 cannot be read").arg(quoted(path));
            return false;
        }
        if (info.isDir()) {
            const QDir folder(path);
            // Sorted by name, so the files of a folder come in a steady order. Hidden entries are
            // included so that they are checked or reported as skipped too.
            const QFileInfoList entries =
                folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                     QDir::Name);
            for (const QFileInfo& entry : entries) {
                const QString file = entry.filePath();
                if (entry.isDir()) {
                    sources->skipped.append(file + QStringLiteral(": a folder"));
                    continue;
                }
                if (!entry.isFile()) {
                    sources->skipped.append(file + QStringLiteral(": not a regular file"));
                    continue;
                }
                const FileKind kind = fileKindOf(file);
                // Only NotAnImage is skipped: an empty file has the kind Empty and stays in the
                // list.
                if (kind == FileKind::NotAnImage)
                    sources->skipped.append(file + QStringLiteral(": not an image or a PDF"));
                else
                    sources->files.push_back({file, path, kind});
            }
            continue;
        }
        if (!info.isFile()) {
            *problem = QStringLiteral("%1 is not a regular file").arg(quoted(path));
            return false;
        }
        QFile file(path);
        // Opened here just for the system's reason, which fileKindOf would hide by answering
        // NotAnImage.
        if (!file.open(QIODevice::ReadOnly)) {
            *problem = QStringLiteral("%1 cannot be read (%2)").arg(quoted(path), file.errorString());
            return false;
        }
        const FileKind kind = fileKindOf(path);
        if (kind == FileKind::NotAnImage)
            sources->skipped.append(path + QStringLiteral(": not an image or a PDF"));
        else
            sources->files.push_back({path, QString(), kind});
    }
    return true;
}

} // namespace check
