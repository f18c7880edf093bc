/*
 * Keeps the last folder of each file dialog and the list of recent files as texts in the program's
 * settings. Nothing is cached: each call reads the store again, and adding a file means reading
 * the list, editing it in memory and writing the whole text back. recentFilesText and
 * parseRecentFiles are the two directions of the stored form and must agree on prefixes and line
 * breaks.
 */
#include "settings/FileHistory.h"

#include "settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kRecentFilesKey = QStringLiteral("RecentFiles");
const QString kTextPrefix = QStringLiteral("text:");
const QString kTablePrefix = QStringLiteral("table:");

QString folderKey(DialogFolder dialog)
{
    switch (dialog) {
    case DialogFolder::Table:
        return QStringLiteral("LastTableFolder");
    case DialogFolder::List:
        return QStringLiteral("LastListFolder");
    case DialogFolder::Sheet:
        return QStringLiteral("LastSheetFolder");
    case DialogFolder::Text:
        break;
    }
    return QStringLiteral("LastTextFolder");
}

void storeRecentFiles(const QList<RecentFile>& files)
{
    writeOwnSettingQuietly(kRecentFilesKey, recentFilesText(files));
}

} // namespace

QString lastFolder(DialogFolder dialog)
{
    const QString folder = readOwnSettingQuietly(folderKey(dialog));
    // The folder may have been deleted or unmounted since it was stored, so it is checked at each
    // use.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    return folder;
}

void rememberFolderOf(DialogFolder dialog, const QString& chosenFile)
{
    if (chosenFile.isEmpty())
        return;
    const QString folder = QFileInfo(chosenFile).absolutePath();
    // Writes only on a change, as choosing files from the same folder again is the common case.
    if (readOwnSettingQuietly(folderKey(dialog)) != folder)
        writeOwnSettingQuietly(folderKey(dialog), folder);
}

QString recentFilesText(const QList<RecentFile>& files)
{
    QStringList lines;
    for (const RecentFile& file : files)
        lines.append((file.kind == RecentFile::Kind::Table ? kTablePrefix : kTextPrefix) +
                     file.path);
    return lines.join(u'\n');
}

QList<RecentFile> parseRecentFiles(const QString& text)
{
    QList<RecentFile> files;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        // The size test drops a prefix with no path after it.
        if (line.startsWith(kTextPrefix) && line.size() > kTextPrefix.size())
            files.append({RecentFile::Kind::Text, line.mid(kTextPrefix.size())});
        else if (line.startsWith(kTablePrefix) && line.size() > kTablePrefix.size())
            files.append({RecentFile::Kind::Table, line.mid(kTablePrefix.size())});
    }
    return files;
}

QList<RecentFile> recentFiles()
{
    QList<RecentFile> files = parseRecentFiles(readOwnSettingQuietly(kRecentFilesKey));
    // The stored text can hold more entries than the limit, for instance after an edit by hand.
    if (files.size() > kMaxRecentFiles)
        files.resize(kMaxRecentFiles);
    return files;
}

void addRecentFile(const RecentFile& file)
{
    if (file.path.isEmpty() || QDir::isRelativePath(file.path) || file.path.contains(u'\n') ||
        file.path.contains(u'\r'))
        return;
    QList<RecentFile> files = recentFiles();
    // Compares the path alone, so a file reopened as a table replaces its earlier text entry.
    files.removeIf([&file](const RecentFile& entry) { return entry.path == file.path; });
    files.prepend(file);
    // With eight entries stored and a new path, the list is nine long here and loses its oldest.
    if (files.size() > kMaxRecentFiles)
        files.resize(kMaxRecentFiles);
    storeRecentFiles(files);
}

void forgetRecentFile(const QString& path)
{
    QList<RecentFile> files = recentFiles();
    if (files.removeIf([&path](const RecentFile& entry) { return entry.path == path; }) > 0)
        storeRecentFiles(files);
}

void clearRecentFiles()
{
    // The key stays, with empty text, which parseRecentFiles reads as an empty list.
    writeOwnSettingQuietly(kRecentFilesKey, QString());
}
