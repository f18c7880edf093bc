#include "table/TextFileImport.h"

#include "util/StatementFailure.h"
#include "util/FileHelpers.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace items {

namespace {

// The most room a long line is given in one step.
constexpr qsizetype kLongLineJump = qsizetype(256) << 20;

QString quoted(const QString& path)
{
    return u'"' + path + u'"';
}

void rewind(QFile& file, const QString& path)
{
    if (!file.seek(0))
        throw StatementFailure(
            QStringLiteral("Cannot read %1: %2").arg(quoted(path), file.errorString()));
}

// Closes a descriptor unless it has been handed on.
class DescriptorGuard
{
public:
    explicit DescriptorGuard(int fd) : m_fd(fd) {}
    ~DescriptorGuard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DescriptorGuard(const DescriptorGuard&) = delete;
    DescriptorGuard& operator=(const DescriptorGuard&) = delete;
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Opens a regular file for reading. Anything else is refused before the first
// read: a folder has no lines, a FIFO without a writer would block the window
// for good, and a device may never end. The open itself does not wait, so a
// FIFO is recognised instead of waited on.
void openRegularFile(QFile& file, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw StatementFailure(
            QStringLiteral("Cannot open %1: %2").arg(quoted(path), qt_error_string(errno)));
    DescriptorGuard guard(fd);
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        throw StatementFailure(
            QStringLiteral("Cannot open %1: %2").arg(quoted(path), qt_error_string(errno)));
    if (S_ISDIR(info.st_mode))
        throw StatementFailure(
            QStringLiteral("Cannot read %1: it is a folder, not a file").arg(quoted(path)));
    if (!S_ISREG(info.st_mode))
        throw StatementFailure(QStringLiteral("Cannot read %1: it is not a regular file "
                                              "(a pipe, socket or device)")
                                   .arg(quoted(path)));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
        throw StatementFailure(
            QStringLiteral("Cannot open %1: %2").arg(quoted(path), qt_error_string(errno)));
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        throw StatementFailure(
            QStringLiteral("Cannot open %1: %2").arg(quoted(path), file.errorString()));
    guard.release();
}

// Position just after the last line end in data from the unit holding byte
// from on, or -1. A line ends after a CR or LF unit; in UTF-16 its other byte
// is 0, so the 0x0A byte of U+010A ends no line. data starts with a whole unit.
qsizetype endOfLastLine(const QByteArray& data, qsizetype from, const TextDecoding& text)
{
    const qsizetype unit = text.unitSize();
    const qsizetype start = from - from % unit;
    for (qsizetype i = data.size() - data.size() % unit; i > start; i -= unit) {
        const char* const c = data.constData() + i - unit;
        const char low = c[text.lowByte()];
        if ((low == '\r' || low == '\n') && (unit == 1 || c[1 - text.lowByte()] == 0))
            return i;
    }
    return -1;
}

// The first line end in data at or after byte from (a whole unit), or -1.
qsizetype firstLineEnd(const QByteArray& data, qsizetype from, const TextDecoding& text)
{
    const qsizetype unit = text.unitSize();
    for (qsizetype i = from; i + unit <= data.size(); i += unit) {
        const char* const c = data.constData() + i;
        const char low = c[text.lowByte()];
        if ((low == '\r' || low == '\n') && (unit == 1 || c[1 - text.lowByte()] == 0))
            return i;
    }
    return -1;
}

// An item of more than longest units of the file (bytes, or UTF-16 units)
// becomes its start of at most longest + 1 units, whole characters, and "…",
// as appendLines cuts a line that does not end within what it holds.
void cutLongItem(QString& item, qsizetype longest, const TextDecoding& text)
{
    if (item.size() * (text.isUtf8() ? 3 : 1) <= longest)
        return; // UTF-8 takes at most three bytes per UTF-16 unit
    if (text.isUtf8()) {
        const QByteArray bytes = item.toUtf8();
        if (bytes.size() <= longest)
            return;
        item = QString::fromUtf8(bytes.first(wholeUtf8Length(bytes.first(longest + 1))));
    } else {
        if (item.size() <= longest)
            return;
        qsizetype keep = longest + 1;
        if (text.unitSize() == 2 && item[keep - 1].isHighSurrogate())
            --keep;
        item.truncate(keep);
    }
    item += QChar(0x2026);
}

bool isAscii(QByteArrayView bytes)
{
    return std::none_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; });
}

// Reads the file from its current position to its end and hands its
// non-empty lines to sink, a block at a time. Only whole lines are decoded at a time: a line end
// never occurs inside a character, so this equals decoding the whole file at
// once. When text.mustBeUtf8() and a block of lines is not valid UTF-8, the
// file goes on as Windows-1252 if every line before was ASCII, which reads
// the same in both; otherwise this returns false without appending the block.
// A line of more than longest units (longest >= 0) is not held: its first
// longest + 1 units, whole characters, and "…" stand for it, and the rest is
// only checked for the encoding.
bool appendLines(QFile& file, const QString& path, const LineSink& sink, TextDecoding& text,
                 qsizetype longest = -1, EmptyLines* empty = nullptr)
{
    // cut: the first line is the start of a longer one.
    auto append = [&sink, &text, longest, empty](QString decoded, bool cut) {
        QStringList pieces;
        splitLines(std::move(decoded), pieces, empty);
        if (pieces.isEmpty())
            return;
        if (longest >= 0)
            for (qsizetype i = cut ? 1 : 0; i < pieces.size(); ++i)
                cutLongItem(pieces[i], longest, text);
        if (cut)
            pieces.first() += QChar(0x2026);
        sink(std::move(pieces));
    };
    // atEnd: bytes end the file, and a UTF-16 file may end in half a unit.
    auto decode = [&](QByteArrayView bytes, QString& decoded, bool atEnd = false) {
        if (!text.checkUtf8(bytes, true)) {
            if (!text.allAscii())
                return false;
            text.readAsWindows1252();
        }
        decoded = text.decode(bytes, atEnd);
        return true;
    };

    // A long line's start waits in buffer while the rest of it is passed
    // over; a UTF-8 character cut by a block end waits in text's check.
    bool passing = false;
    bool cut = false; // buffer starts with the kept start of a long line
    qsizetype keptStart = 0; // its size
    // Checks bytes passed over as decode() checks what it decodes.
    auto passOver = [&](QByteArrayView bytes, const QByteArray& kept, bool atEnd) {
        if (text.checkUtf8(bytes, atEnd))
            return true;
        if (!text.allAscii() || !isAscii(kept))
            return false;
        text.readAsWindows1252();
        return true;
    };

    const qsizetype blockSize = readBlockSize();
    QByteArray buffer;
    buffer.reserve(2 * blockSize);
    for (;;) {
        const qsizetype kept = buffer.size();
        if (buffer.capacity() < kept + blockSize) {
            // A line longer than a block: make room for the rest of the file at
            // once instead of growing and copying step by step; for a very
            // large rest, at least double the room.
            const qint64 unread = std::max<qint64>(0, file.size() - file.pos());
            buffer.reserve(kept +
                           std::max({blockSize, kept, std::min(unread + 1, kLongLineJump)}));
        }
        buffer.resize(kept + blockSize);
        const qint64 got = file.read(buffer.data() + kept, blockSize);
        if (got < 0) {
            throw StatementFailure(
                QStringLiteral("Cannot read %1: %2").arg(quoted(path), file.errorString()));
        }
        buffer.resize(kept + got);
        qsizetype scanFrom = kept;
        if (text.looksForMark()) {
            if (!text.takeByteOrderMark(buffer, got != 0))
                continue;
            scanFrom = 0;
        }
        if (got == 0)
            break;
        if (passing) {
            // Up to the line's end, or to the last whole unit read.
            const qsizetype end = firstLineEnd(buffer, keptStart, text);
            const qsizetype upTo =
                end >= 0 ? end : buffer.size() - (buffer.size() - keptStart) % text.unitSize();
            // A character never goes on past a line end.
            if (!passOver(QByteArrayView(buffer).sliced(keptStart, upTo - keptStart),
                          buffer.first(keptStart), end >= 0))
                return false;
            buffer.remove(keptStart, upTo - keptStart);
            if (end < 0)
                continue;
            passing = false;
            scanFrom = keptStart;
        }
        const qsizetype lineEnd = endOfLastLine(buffer, scanFrom, text);
        if (lineEnd >= 0) {
            QString lines;
            if (!decode(QByteArrayView(buffer.constData(), lineEnd), lines))
                return false;
            append(std::move(lines), std::exchange(cut, false));
            const qsizetype rest = buffer.size() - lineEnd;
            std::memmove(buffer.data(), buffer.constData() + lineEnd, rest);
            buffer.resize(rest);
            if (buffer.capacity() > 4 * blockSize) {
                // Give back the room a long line took.
                buffer.squeeze();
                buffer.reserve(2 * blockSize);
            }
        }
        if (longest >= 0 && !cut &&
            buffer.size() - buffer.size() % text.unitSize() > longest * text.unitSize()) {
            // The unfinished line is too long: keep its start, pass over the rest.
            const qsizetype keep = text.wholeCharacters(
                QByteArrayView(buffer).first((longest + 1) * text.unitSize()));
            const qsizetype whole = buffer.size() - (buffer.size() - keep) % text.unitSize();
            if (!passOver(QByteArrayView(buffer).sliced(keep, whole - keep), buffer.first(keep),
                          false))
                return false;
            buffer.remove(keep, whole - keep);
            keptStart = keep;
            passing = true;
            cut = true;
        }
    }
    if (passing && !passOver({}, buffer.first(keptStart), true))
        return false;
    // The last line needs no line end. In UTF-16, a lone byte at the end of
    // the file is half a character and becomes U+FFFD, unless it ends a line
    // that is cut anyway.
    if (!buffer.isEmpty()) {
        const qsizetype halfUnit = buffer.size() % text.unitSize();
        QString last;
        if (!decode(QByteArrayView(buffer).chopped(passing ? halfUnit : 0), last, !passing))
            return false;
        buffer = QByteArray(); // one very long line: its bytes go before it is split
        append(std::move(last), cut);
    }
    return true;
}

} // namespace

void splitLines(QString text, QStringList& pieces, EmptyLines* empty)
{
    const QChar* const begin = text.constData();
    const qsizetype size = text.size();
    // The first piece is copied out only once a second one turns up; a text
    // of one piece gives up its own storage instead.
    qsizetype firstStart = -1;
    qsizetype firstEnd = -1;
    bool several = false;
    auto piece = [&](qsizetype start, qsizetype end) {
        if (firstStart < 0) {
            firstStart = start;
            firstEnd = end;
            return;
        }
        if (!several) {
            pieces.append(QString(begin + firstStart, firstEnd - firstStart));
            several = true;
        }
        pieces.append(QString(begin + start, end - start));
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = begin[i];
        if (c != u'\r' && c != u'\n')
            continue;
        if (i != start)
            piece(start, i);
        else if (empty)
            empty->lineEnd(c, i > 0 ? begin[i - 1] : QChar());
        start = i + 1;
    }
    if (start != size)
        piece(start, size);
    if (empty && size > 0)
        empty->textEnds(begin[size - 1]);
    if (firstStart >= 0 && !several) {
        text.truncate(firstEnd);
        text.remove(0, firstStart);
        pieces.append(std::move(text));
    }
}

void EmptyLines::lineEnd(QChar end, QChar before)
{
    // The LF of a CR LF pair ends the line its CR ended, even when the CR
    // came at the end of the text before.
    const bool afterCr = before.isNull() ? m_afterCr : before == u'\r';
    if (end == u'\n' && afterCr)
        return;
    if (!before.isNull() || m_atLineStart)
        ++m_count;
}

void EmptyLines::textEnds(QChar last)
{
    m_afterCr = last == u'\r';
    m_atLineStart = last == u'\r' || last == u'\n';
}

void readTextFile(const QString& path, const LineSink& sink, const std::function<void()>& restart,
                  qsizetype* emptyLines)
{
    QFile file;
    openRegularFile(file, path);

    // A file that starts with a UTF-8 or UTF-16 byte-order mark is read in
    // that encoding, without the mark. Any other file is read as UTF-8 (the
    // system's encoding for text) if all of it is valid UTF-8, otherwise as
    // Windows-1252, where every byte is a character. That is known only at the
    // first invalid block: when the lines taken before it hold UTF-8
    // sequences, which Windows-1252 reads differently, they go and the file is
    // read again from its start.
    EmptyLines empty;
    readUtf8OrAgain(
        [&](TextDecoding& text) {
            return appendLines(file, path, sink, text, -1, emptyLines ? &empty : nullptr);
        },
        [&] {
            restart();
            empty = EmptyLines();
            rewind(file, path);
        });
    if (emptyLines)
        *emptyLines = empty.count();
}

TextFileLines::TextFileLines(const QString& path, qsizetype longestItem)
    : m_name(path), m_longest(longestItem)
{
    if (!FileExists(path))
        throw StatementFailure(QStringLiteral("File not found: %1").arg(quoted(path)));
    openRegularFile(m_file, path);
    scan();
}

TextFileLines::TextFileLines(int descriptor, const QString& name, qsizetype longestItem)
    : m_name(name), m_longest(longestItem)
{
    if (!m_file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered,
                     QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw StatementFailure(
            QStringLiteral("Cannot read %1: %2").arg(quoted(name), m_file.errorString()));
    }
    scan();
}

TextFileLines::~TextFileLines() = default;

void TextFileLines::scan()
{
    // The same reading as readTextFile, counting instead of keeping: it
    // settles whether the file is UTF-8 (or marked) or Windows-1252.
    const LineSink count = [this](QStringList&& lines) { m_count += lines.size(); };
    rewind(m_file, m_name);
    m_windows1252 = readUtf8OrAgain(
        [&](TextDecoding& text) { return appendLines(m_file, m_name, count, text, m_longest); },
        [&] {
            m_count = 0;
            rewind(m_file, m_name);
        });
}

void TextFileLines::read(const LineSink& sink)
{
    const StatementFailure changed(
        QStringLiteral("Cannot read %1: it changed while it was read").arg(quoted(m_name)));
    rewind(m_file, m_name);
    TextDecoding text = m_windows1252 ? TextDecoding::windows1252() : TextDecoding::fromStart();
    // A file rewritten since it was counted hands out no more items than
    // were counted, and fewer or more of them is a change, not an end.
    qsizetype left = m_count;
    const LineSink counted = [&](QStringList&& lines) {
        const bool grown = lines.size() > left;
        if (grown)
            lines.resize(left);
        left -= lines.size();
        if (!lines.isEmpty())
            sink(std::move(lines));
        if (grown)
            throw changed;
    };
    if (!appendLines(m_file, m_name, counted, text, m_longest) || left != 0)
        throw changed;
}

} // namespace items
