#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace compose {

// Where a template's columns are looked up: the header row's names (empty
// when the table has none) and whether that was detected rather than chosen.
struct ColumnNames
{
    QStringList header;
    bool firstRowGuessed = false;
};

// A text made from a table row: literal text with places for cells.
//   {Column}      the cell of that column: a header name (exact, then
//                 ignoring case and spaces around it) or a number from 1
//   {Column|url}  the same, percent-encoded as a URI component (RFC 3986)
//   {row}         the row's number in the file (from 1, as a spreadsheet
//                 numbers it), unless a column is named "row"
//   {{ and }}     a literal brace
class Template
{
public:
    Template() = default;
    // Reads the template; throws table::TableError naming `what` ("--text-template")
    // and the place in it (from 1) of an unknown column, an unclosed brace or
    // an unknown filter.
    static Template parse(const QString& text, const ColumnNames& columns, const QString& what);
    // The template of one column's cell, as a column chosen by itself gives it.
    static Template cell(int column);

    // The text for a row: cells[c] is the cell of column c (0-based; a
    // column beyond the list is empty); row is its number in the file.
    QString expand(const QStringList& cells, qsizetype row) const;

    // The columns it reads (0-based), each once, in order.
    QList<int> columns() const;
    bool isEmpty() const { return m_parts.isEmpty(); }

private:
    enum class Kind { Literal, Cell, UrlCell, Row };
    struct Part
    {
        Kind kind;
        QString literal;
        int column = -1;
    };
    QList<Part> m_parts;
};

// The text percent-encoded as a URI component (RFC 3986): every UTF-8 byte
// but the unreserved characters A-Z a-z 0-9 - . _ ~ as %XX.
QString percentEncoded(const QString& text);

// A template as written on a command line: the two characters \n stand for
// a line break and \\ for one backslash; any other backslash is itself.
QString commandLineTemplate(const QString& text);

} // namespace compose
