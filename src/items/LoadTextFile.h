#pragma once

#include "items/ListFeedback.h"

#include <QString>
#include <QStringList>

class WindowControls;
class ItemListModel;
class QWidget;

namespace items {

void PushButton3_Click(WindowControls& form); // Load Text From File

// Appends every non-empty line of the file at path to the list, in file order,
// by the rules of readTextFile, and says how many items it added and how many
// empty lines it passed over. A path that does not exist shows "File not
// found" and appends nothing. A file that cannot be opened or read throws
// StatementFailure; the items read before the failure stay in the list.
AddedItems AddLinesFromFile(QWidget* owner, ItemListModel& list, const QString& path);

// Adds the lines of text files chosen otherwise than in Load Text's dialog (a
// drop on the list, File ▸ Open Recent) as Load Text adds them, one file
// after the other, and says in the status line what was added.
void openTextFiles(WindowControls& form, const QStringList& paths);

} // namespace items
