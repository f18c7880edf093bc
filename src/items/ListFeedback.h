#pragma once

#include <QString>

class WindowControls;

namespace items {

// What one command added to the list, and what it passed over.
struct AddedItems
{
    qsizetype added = 0;
    QString source;                // the file's name, or what else the items came from
    qsizetype emptyLines = 0;      // a text file's empty lines
    qsizetype rowsWithoutText = 0; // a table's rows with nothing in the text column
    qsizetype blankRows = 0;       // a table's empty rows
};

// "1 item" or "15 items".
QString itemCount(qsizetype count);
// The list's length as the status line shows it: "15 items in the list."
QString listLength(qsizetype count);
// "Added 3 items from people.csv; 1 row had no text. 15 items in the list."
QString addedText(const AddedItems& what, qsizetype total);

// After a command added items: says what was added in the status line,
// scrolls the list to the first new item (position from 1) and, while items
// carry names, fits the columns to them.
void showAdded(WindowControls& form, const AddedItems& what, qsizetype firstNew);

// Sizes the list's columns: with a "File Name" column, the text column gives
// it room to be read within the list's width; without, the text column has
// its width from start-up.
void fitColumns(WindowControls& form);

} // namespace items
