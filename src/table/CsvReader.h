#pragma once

// The table reader's own parts: a table file read row by row through libcsv.

#include "table/TextDecoding.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringDecoder>


namespace table::csv {

// The most fields a row may have.
constexpr int kMaxFields = 10000;
// Where a reader that has no use for longer fields may cut them (see read()).
constexpr qsizetype kLongestField = 64 * 1024;

// Takes the rows a CsvReader reads, field by field.
class RowHandler
{
public:
    virtual ~RowHandler() = default;
    // A field of the row being read, index from 0, never beyond kMaxFields - 1.
    // bytes are in the file's encoding (UTF-8 for a UTF-16 file) and live
    // only during the call.
    virtual void field(int index, QByteArrayView bytes) = 0;
    // The end of a row with fields: its number in the file (from 1, empty
    // lines counted as rows, as a spreadsheet shows them) and how many fields
    // it has. An empty line has no fields and is not reported.
    virtual void row(qsizetype number, qsizetype fields) = 0;
    // True once the handler wants no more rows; asked after every row.
    virtual bool enough() const { return false; }
    // Called between stretches of the file, outside the parser: the place to
    // hand on what has been gathered. An exception from it ends the read.
    virtual void pause() {}
};

// How a read treats text that breaks the CSV rules.
enum class Rules {
    // A misplaced quote, a quote left open at the end of the file and a row
    // of more than kMaxFields fields throw TableError naming the row.
    Strict,
    // For guessing a file's layout: quotes are taken as they come and the
    // fields beyond kMaxFields are counted but not handed on.
    Lenient,
};

// Decodes fields in the encoding a CsvReader settled, as text import decodes
// text: a byte-order mark at the start of a field is a character.
class FieldDecoder
{
public:
    explicit FieldDecoder(items::TextEncoding encoding);
    QString operator()(QByteArrayView bytes);

private:
    bool m_utf8;
    QStringDecoder m_decoder;
};

// One table file, open for reading from its start as often as needed. The
// file is a regular file; its text is read by the rule of text import
// (items::TextDecoding). A NUL byte anywhere it reads throws TableError:
// such a file is not text.
class CsvReader
{
public:
    // Throws TableError when the file cannot be opened or is not a regular file.
    explicit CsvReader(const QString& path);
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // Reads the file from its start, handing its rows to handler, until its
    // end, until handler has enough, or once about maxBytes have been parsed
    // (-1: no limit). True when it read to the end of the file. With
    // kLongestField as fieldCap, a field longer than that is handed on cut to
    // its first bytes, at least fieldCap of them, and never held whole.
    bool read(char delimiter, RowHandler& handler, Rules rules, qint64 maxBytes = -1,
              qsizetype fieldCap = -1);
    // Reads on from where read() stopped to the end of the file, only to
    // settle the encoding of a file without a byte-order mark.
    void settleEncoding();
    // The encoding of the fields read: a UTF-16 file's fields are UTF-8; a
    // file without a mark is UTF-8 while all of it read so far is valid UTF-8.
    items::TextEncoding fieldEncoding() const;

    const QString& path() const { return m_path; }
    // The file's size in bytes as it is now.
    qint64 size() const { return m_file.size(); }

private:
    struct Parse;
    void rewind();
    // Reads the next block after the tail kept in buffer; false at the end of the file.
    bool readBlock(QByteArray& buffer);
    void feed(QByteArrayView bytes, bool last, Parse& parse);
    void parseBytes(QByteArrayView bytes, Parse& parse);

    QString m_path;
    QFile m_file;
    // How the file read last is decoded: UTF-16 becomes UTF-8 as it is
    // read; UTF-8 and Windows-1252 are handed on as they are.
    items::TextDecoding m_text = items::TextDecoding::fromStart();
};

} // namespace table::csv
