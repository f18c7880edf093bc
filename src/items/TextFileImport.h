#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

class WindowControls;
class ItemListModel;
class QWidget;

namespace items {

// Bytes asked for by one read of a text file. Large blocks keep the number of
// reads and of list insertions small; the items of a block are appended at once.
constexpr qsizetype kReadBlockSize = 1 << 20;

void PushButton3_Click(WindowControls& form); // Load Text From File

// Appends every non-empty line of the file at path to the list, in file order.
// The file is read as UTF-8 or UTF-16 when it starts with that byte-order mark
// (the mark is not part of the first line), else as UTF-8 when all of it is
// valid UTF-8, else as Windows-1252. A path that does not exist shows "File
// not found" and appends nothing. A file that cannot be opened or read throws
// StatementFailure; the items read before the failure stay in the list.
void AddLinesFromFile(QWidget* owner, ItemListModel& list, const QString& path);

// Cuts text at every CR and every LF and appends the non-empty pieces to
// pieces, unchanged and in order. A text of one piece hands over its own
// storage, so one very long line is not copied.
void splitLines(QString text, QStringList& pieces);

} // namespace items
