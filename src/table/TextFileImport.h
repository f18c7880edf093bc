#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <QStringDecoder>

#include <functional>
#include <optional>

namespace items {

// Bytes asked for by one read of a text file or table. Large blocks keep the
// number of reads and of list insertions small; the items of a block are
// appended at once.
constexpr qsizetype kReadBlockSize = 1 << 20;
// The block size in use: kReadBlockSize unless set. Fuzzing sets a small one,
// so that small inputs reach the ends of blocks.
qsizetype readBlockSize();
void setReadBlockSize(qsizetype bytes);

// The encodings a text file is read in.
enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

// A byte-order mark at the start of a file: the encoding it names and its size in bytes.
struct ByteOrderMark
{
    TextEncoding encoding;
    qsizetype size;
};

// The UTF-8 or UTF-16 byte-order mark that start, the first three bytes of a
// file (or all of a shorter one), begins with. A file with a mark is read in
// that encoding without the mark; a file without one is read as UTF-8 when all
// of it is valid UTF-8, else as Windows-1252, where every byte is a character.
// UTF-32 marks are not looked for.
std::optional<ByteOrderMark> byteOrderMark(QByteArrayView start);

// A decoder for the encoding. It keeps a byte-order mark as a character (one
// at the start of a file is taken off before decoding) and holds nothing back
// between calls: each call is given whole characters. Windows-1252 is read as
// Windows reads it; a Qt without ICU reads it as Latin-1, which keeps every
// byte too.
QStringDecoder textDecoder(TextEncoding encoding);

// The length of bytes without the UTF-8 character that their end cuts short,
// if any. Invalid bytes are left in place for a UTF-8 check to find.
qsizetype wholeUtf8Length(QByteArrayView bytes);

// Replaces each UTF-16 surrogate without its pair by U+FFFD, as the decoders
// do with other bytes that are no character. Qt's UTF-16 decoder keeps such
// a unit, which then turns into "?" in UTF-8 but into U+FFFD in a file name.
void replaceLoneSurrogates(QString& text);

// Takes the items of a file a block at a time, in file order.
using LineSink = std::function<void(QStringList&& lines)>;

// Hands every non-empty line of the file at path to the sink, in file order.
// The file is read as UTF-8 or UTF-16 when it starts with that byte-order mark
// (the mark is not part of the first line), else as UTF-8 when all of it is
// valid UTF-8, else as Windows-1252: when that is known only after some lines
// were handed over, `restart` is called and the file is handed over again from
// its start. A file that cannot be opened or read throws StatementFailure.
void readTextFile(const QString& path, const LineSink& sink, const std::function<void()>& restart);

// The items of one text file by the rules of AddLinesFromFile, read without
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

// Cuts text at every CR and every LF and appends the non-empty pieces to
// pieces, unchanged and in order. A text of one piece hands over its own
// storage, so one very long line is not copied.
void splitLines(QString text, QStringList& pieces);

} // namespace items
