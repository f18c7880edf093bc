#pragma once

class WindowControls;

namespace table {

// File ▸ Load Table (CSV)…: choose a table file, then its layout and columns;
// every row with a text becomes an item, with its file name when a name column
// is chosen. A table with a fault anywhere adds nothing, and a message says
// which row is at fault.
void loadTable(WindowControls& form);

} // namespace table
