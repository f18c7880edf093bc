#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace table {

// The field separators a table may use.
enum class Delimiter { Comma, Semicolon, Tab };
QChar delimiterCharacter(Delimiter delimiter); // ',' ';' '\t'

// How a table file is laid out.
struct TableFormat
{
    Delimiter delimiter = Delimiter::Comma;
    bool header = true; // the first row holds column names, not an item
};

// Input that cannot be taken as a table: the message says what is wrong and,
// where it lies in one row, which (rows counted from 1 as in the file, the
// header row included).
class TableError : public std::runtime_error
{
public:
    explicit TableError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The first rows of a table, for a preview, and the layout detected from them.
struct TablePreview
{
    TableFormat detected;    // delimiter and header as detected from the file
    TableFormat format;      // the one the rows below were read with
    QList<QStringList> rows; // the first rows as read, the header row included
    int columns = 0;         // the most fields of any row read
};

// Reads the start of the file: detects its delimiter and whether the first
// row holds column names, and reads up to maxRows rows with the format given
// (or the detected one). Throws TableError for a file that is not text.
TablePreview previewTable(const QString& path, std::optional<TableFormat> format = std::nullopt,
                          int maxRows = 20);

// The columns (0-based) whose header names are name: spaces around either and
// case do not count.
QList<int> columnsNamed(const QStringList& header, const QString& name);

// The header's names that name more than one column, each with the columns it
// names ("\"text\" names columns 1 and 2 alike"); empty when every name is its
// own. Such a name picks no column, and a row with one is not taken as a header.
QString alikeColumnNames(const QStringList& header);

// A column given as a number from 1 or as a header name, as a 0-based index;
// -1 with the reason in `problem` when there is no such column or the name
// names more than one. firstRowGuessed: the header was detected, not chosen,
// so an empty header means the first row was not taken as names.
int resolveColumn(const QString& column, const QStringList& header, QString* problem,
                  bool firstRowGuessed = false);

// All the items of a table: texts[i] with names[i] (empty when the item has
// no file name); names is empty when no name column is chosen.
struct TableContent
{
    QStringList texts;
    QStringList names;
    // Rows that gave no item (the header row aside): rows with something in
    // them but nothing in the text column, and empty rows (empty lines
    // between rows, or nothing but delimiters).
    qsizetype rowsWithoutText = 0;
    qsizetype blankRows = 0;
};

// Reads all the items of a table file, for a caller that keeps them all
// anyway: the same items, and the same refusals, as TableItems, but in one
// reading of the file, decoding as it goes (a second reading only for a file
// that turns out not to be UTF-8). Throws TableError naming the row at fault.
TableContent readTableItems(const QString& path, const TableFormat& format, int textColumn,
                            int nameColumn);

// Takes items a block at a time, in row order: texts[i] with names[i] (empty
// when the item has no file name, or no name column is chosen).
using TableSink = std::function<void(QStringList&& texts, QStringList&& names)>;

// The items of a table file: one per row whose text cell is not empty. The
// whole file is read and checked when this is made (nothing is handed out
// from a table with a fault anywhere), then read again block by block.
class TableItems
{
public:
    // textColumn and nameColumn are 0-based; nameColumn -1: none. Throws
    // TableError naming the row at fault. longestText >= 0: a text of more
    // bytes than that is never held whole; its first longestText + 1 bytes
    // (whole characters) and "…" stand for it, still longer than that.
    TableItems(const QString& path, const TableFormat& format, int textColumn, int nameColumn,
               qsizetype longestText = -1);
    ~TableItems();
    TableItems(const TableItems&) = delete;
    TableItems& operator=(const TableItems&) = delete;

    qsizetype count() const;
    // Hands every item to sink, from the first row. Throws TableError when the
    // file can no longer be read as it was.
    void read(const TableSink& sink);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace table
