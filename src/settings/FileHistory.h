#pragma once

#include <QList>
#include <QString>

// What the file dialogs remember between uses: the folder each last found its
// file in, and the files opened lately (File ▸ Open Recent). Both are keys of
// the program's settings section. A value that cannot be read counts as none,
// and one that cannot be written is left as it was: neither is worth a report.

// The file dialogs that remember their folder, one settings key each.
enum class DialogFolder { Text, Table, List, Sheet };

// The folder the dialog last found its file in, while it still is a folder;
// the empty text otherwise.
QString lastFolder(DialogFolder dialog);
// Remembers the folder that holds the file chosen in the dialog.
void rememberFolderOf(DialogFolder dialog, const QString& chosenFile);

// A file opened lately and how it was read: its lines as items, or as a table.
struct RecentFile
{
    enum class Kind { Text, Table };
    Kind kind = Kind::Text;
    QString path;

    bool operator==(const RecentFile& other) const
    {
        return kind == other.kind && path == other.path;
    }
};

// The most files the list keeps.
inline constexpr int kMaxRecentFiles = 8;

// The files opened lately, the latest first.
QList<RecentFile> recentFiles();
// Puts the file at the top of the list, once (an earlier entry for the same
// path goes), keeping at most kMaxRecentFiles. A path the list cannot hold
// (relative, or with a line break) is not kept.
void addRecentFile(const RecentFile& file);
// Takes every entry for the path off the list.
void forgetRecentFile(const QString& path);
void clearRecentFiles();

// The stored form of the list: one "text:PATH" or "table:PATH" per line, and
// back; lines that are neither are passed over.
QString recentFilesText(const QList<RecentFile>& files);
QList<RecentFile> parseRecentFiles(const QString& text);
