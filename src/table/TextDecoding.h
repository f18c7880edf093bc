#pragma once

// How the bytes of a text file become text, for every reader of text files
// (text import, its streamed reading and the table reader): the byte-order
// mark, the UTF-8 check of a file without one, Windows-1252 for the rest,
// and the decoders.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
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

// How the bytes of one file become text, read from its start in order. A
// file that starts with a UTF-8 or UTF-16 byte-order mark is read in that
// encoding, without the mark. Any other file is UTF-8 while all of it checked
// so far is valid UTF-8; a reader that meets bytes that are not switches to
// Windows-1252 (readAsWindows1252) or reads the file again as Windows-1252
// (readUtf8OrAgain).
class TextDecoding
{
public:
    // A file read from its start: its mark is still to be looked for.
    static TextDecoding fromStart();
    // A file read as Windows-1252 throughout: every byte is a character.
    static TextDecoding windows1252();

    // Whether the file's first bytes are still to be looked at for a mark.
    bool looksForMark() const { return m_lookForMark; }
    // Looks at data, the file's first bytes, for a byte-order mark, which
    // settles the encoding and is taken off data. False, with nothing done,
    // while data holds fewer than three bytes and more may follow (more).
    bool takeByteOrderMark(QByteArray& data, bool more);

    // The encoding the text is read in now.
    TextEncoding encoding() const { return m_encoding; }
    // The file started with a byte-order mark.
    bool marked() const { return m_marked; }
    // Bytes of one code unit: 2 for UTF-16, otherwise 1.
    qsizetype unitSize() const { return m_unitSize; }
    // The byte of a UTF-16 unit that holds its low eight bits (1 when big-endian).
    qsizetype lowByte() const { return m_lowByte; }
    bool isUtf8() const { return m_encoding == TextEncoding::Utf8; }
    // No mark said what the file is: it is UTF-8 only while it is valid UTF-8.
    bool mustBeUtf8() const { return m_mustBeUtf8; }

    // The length of the first bytes of data that hold whole characters: a
    // UTF-8 sequence (while the text is read as UTF-8) or a UTF-16 pair cut
    // by the end of data is left out.
    qsizetype wholeCharacters(QByteArrayView data) const;

    // Checks the next bytes of a file without a mark, in file order and in
    // pieces of any size: a UTF-8 character cut by the end of one piece is
    // checked with the next, unless atEnd (the piece ends the file or a
    // line). True while all bytes checked are valid UTF-8, and always when
    // the file need not be UTF-8. Once false, stays false.
    bool checkUtf8(QByteArrayView bytes, bool atEnd);
    // All bytes checked, valid UTF-8, were ASCII, which UTF-8 and
    // Windows-1252 read alike.
    bool allAscii() const { return m_allAscii; }
    // What the file is by what has been checked: its mark's encoding, UTF-8
    // while valid, else Windows-1252.
    TextEncoding settledEncoding() const;

    // Goes on as Windows-1252, every byte a character.
    void readAsWindows1252();

    // Decodes whole characters. In UTF-16 a surrogate without its pair
    // becomes U+FFFD, and so does a lone byte at the end of bytes when atEnd
    // (half a unit at the end of the file).
    QString decode(QByteArrayView bytes, bool atEnd = false);

private:
    TextDecoding(TextEncoding encoding, bool lookForMark);

    QStringDecoder m_decoder;
    TextEncoding m_encoding;
    qsizetype m_unitSize = 1;
    qsizetype m_lowByte = 0;
    bool m_lookForMark = false;
    bool m_marked = false;
    bool m_mustBeUtf8 = false;
    bool m_validUtf8 = true;
    bool m_allAscii = true;
    QByteArray m_utf8Tail; // a character cut by the end of the last piece checked
};

// Reads a file from its start: read is handed TextDecoding::fromStart().
// When read gives up (returns false: the file is not UTF-8, and text that
// Windows-1252 reads otherwise has been handed on), restart rewinds the file
// and takes back what was handed on, and read is handed
// TextDecoding::windows1252(). True when the file was read a second time.
bool readUtf8OrAgain(const std::function<bool(TextDecoding&)>& read,
                     const std::function<void()>& restart);

} // namespace items
