#pragma once

class WindowControls;

namespace table {

// File ▸ Add Series…: asks for a series in the series dialog and, on OK,
// appends its items at the end of the list as one insertion.
void addSeries(WindowControls& form);

} // namespace table
