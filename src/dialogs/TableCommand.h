#pragma once

#include <QString>

class WindowControls;

namespace table {

// File ▸ Load Table (CSV)…: choose a table file, then its layout and columns;
// every row with a text becomes an item, with its file name when a name column
// is chosen. A table with a fault anywhere adds nothing, and a message says
// which row is at fault. The status line says how many items were added and
// how many rows gave none.
void loadTable(WindowControls& form);

// Load Table for a file chosen otherwise (a drop on the list, File ▸ Open
// Recent): the layout and columns dialog for it, then the items.
void openTable(WindowControls& form, const QString& path);

} // namespace table
