#pragma once

#include <QString>

class WindowControls;
class ItemListModel;
class QWidget;

namespace items {

void PushButton3_Click(WindowControls& form); // Load Text From File

// Appends every non-empty line of the file at path to the list, in file order,
// by the rules of readTextFile. A path that does not exist shows "File not
// found" and appends nothing. A file that cannot be opened or read throws
// StatementFailure; the items read before the failure stay in the list.
void AddLinesFromFile(QWidget* owner, ItemListModel& list, const QString& path);

} // namespace items
