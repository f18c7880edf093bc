#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class WindowControls;

namespace items {

// How a saved list is written: plain text, one item per line, or a CSV table
// with a text column and a file name column.
enum class ListFormat { Text, Csv };

// The format a file name asks for: CSV for a name ending in ".csv" (any
// case), plain text for any other.
ListFormat listFormatFor(const QString& path);

// The file's bytes, UTF-8. Text: every item followed by a LF; file names are
// not kept. CSV (RFC 4180, with a byte-order mark so that spreadsheets read
// UTF-8): a header row, then one row per item, the text and its file name
// (names[i] for texts[i]; missing names are empty), a field in double quotes
// (inner ones doubled) when it holds a comma, a quote, a CR or a LF.
QByteArray listFileBytes(const QStringList& texts, const QStringList& names, ListFormat format);

// How many texts hold a CR or a LF, which a file of one item per line cannot keep.
qsizetype textsWithLineBreaks(const QStringList& texts);

// File ▸ Save List…: asks where to save the list, then writes it in the
// format its name asks for, beside the target and renamed over it, so a file
// that was there stays whole when the writing fails.
void saveList(WindowControls& form);

} // namespace items
