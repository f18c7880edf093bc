#pragma once

#include "table/TextDecoding.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>

namespace items {

// Takes the items of a file a block at a time, in file order.
using LineSink = std::function<void(QStringList&& lines)>;

// Hands every non-empty line of the file at path to the sink, in file order.
// The file is read as UTF-8 or UTF-16 when it starts with that byte-order mark
// (the mark is not part of the first line), else as UTF-8 when all of it is
// valid UTF-8, else as Windows-1252: when that is known only after some lines
// were handed over, `restart` is called and the file is handed over again from
// its start. A file that cannot be opened or read throws StatementFailure.
// emptyLines, when given, receives how many empty lines were passed over.
void readTextFile(const QString& path, const LineSink& sink, const std::function<void()>& restart,
                  qsizetype* emptyLines = nullptr);

// The items of one text file by the rules of readTextFile, read without
// keeping them: the file is read once to settle its encoding and count its
// items, then once more to hand them out a block at a time, so a file of any
// size takes the memory of a block. Failures throw StatementFailure.
//
// longestItem >= 0: an item longer than that many characters (UTF-16 units;
// bytes in a file that is not UTF-16) is not held whole. Its first
// longestItem + 1 characters and "…" stand for it, so it is still longer
// than that; the rest of its line is read only to settle the encoding.
class TextFileLines
{
public:
    // A regular file; a path that does not exist gives "File not found".
    explicit TextFileLines(const QString& path, qsizetype longestItem = -1);
    // An open file (it is closed with this object); name stands for it in messages.
    TextFileLines(int descriptor, const QString& name, qsizetype longestItem = -1);
    ~TextFileLines();

    qsizetype count() const { return m_count; }
    // Hands every item to sink, from the start of the file.
    void read(const LineSink& sink);

private:
    void scan();

    QFile m_file;
    QString m_name;
    qsizetype m_longest = -1;
    bool m_windows1252 = false;
    qsizetype m_count = 0;
};

// Counts the empty lines of a text that is handed over in parts, each ending
// where a line ends or at the end of the text: a CR, a LF or a CR LF pair
// right at the start of the text or after another line end ends an empty line.
class EmptyLines
{
public:
    qsizetype count() const { return m_count; }
    // A line end at the start of a line; before: the character before it in
    // the same part, or a null one at the start of a part.
    void lineEnd(QChar end, QChar before);
    // A part ends with this character.
    void textEnds(QChar last);

private:
    qsizetype m_count = 0;
    bool m_afterCr = false;     // the part before ended with a CR
    bool m_atLineStart = true;  // the part before ended with a line end, or there was none
};

// Cuts text at every CR and every LF and appends the non-empty pieces to
// pieces, unchanged and in order. A text of one piece hands over its own
// storage, so one very long line is not copied. empty, when given, counts
// the empty lines passed over.
void splitLines(QString text, QStringList& pieces, EmptyLines* empty = nullptr);

} // namespace items
