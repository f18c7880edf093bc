#include "table/TextFileImport.h"

#include "util/StatementFailure.h"
#include "util/FileHelpers.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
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

// How the bytes of a file become text.
struct TextDecoding
{
    QStringDecoder decoder;
    // Bytes of one code unit: 2 for UTF-16, otherwise 1.
    qsizetype unitSize = 1;
    // The byte of a UTF-16 unit that holds its low eight bits (1 when big-endian).
    qsizetype lowByte = 0;
    // The file's first bytes are still to be checked for a byte-order mark.
    bool lookForMark = false;
    // No mark said what the file is: it is read as UTF-8 only as long as it is
    // valid UTF-8.
    bool mustBeUtf8 = false;
    // The file is read as UTF-8, marked or not.
    bool utf8 = false;
};

// A file without a byte-order mark starts out as UTF-8.
TextDecoding utf8OrAsMarked()
{
    TextDecoding text{textDecoder(TextEncoding::Utf8)};
    text.lookForMark = true;
    text.mustBeUtf8 = true;
    text.utf8 = true;
    return text;
}

TextDecoding windows1252()
{
    return TextDecoding{textDecoder(TextEncoding::Windows1252)};
}

// Checks the first bytes of a file for a byte-order mark. A mark decides the
// encoding and is removed from data.
void takeByteOrderMark(QByteArray& data, TextDecoding& text)
{
    text.lookForMark = false;
    const std::optional<ByteOrderMark> mark = byteOrderMark(data);
    if (!mark)
        return;
    if (mark->encoding != TextEncoding::Utf8) {
        text.decoder = textDecoder(mark->encoding);
        text.unitSize = 2;
        text.lowByte = mark->encoding == TextEncoding::Utf16BE ? 1 : 0;
        text.utf8 = false;
    }
    text.mustBeUtf8 = false;
    data.remove(0, mark->size);
}

// Position just after the last line end in data from the unit holding byte
// from on, or -1. A line ends after a CR or LF unit; in UTF-16 its other byte
// is 0, so the 0x0A byte of U+010A ends no line. data starts with a whole unit.
qsizetype endOfLastLine(const QByteArray& data, qsizetype from, const TextDecoding& text)
{
    const qsizetype unit = text.unitSize;
    const qsizetype start = from - from % unit;
    for (qsizetype i = data.size() - data.size() % unit; i > start; i -= unit) {
        const char* const c = data.constData() + i - unit;
        const char low = c[text.lowByte];
        if ((low == '\r' || low == '\n') && (unit == 1 || c[1 - text.lowByte] == 0))
            return i;
    }
    return -1;
}

// The first line end in data at or after byte from (a whole unit), or -1.
qsizetype firstLineEnd(const QByteArray& data, qsizetype from, const TextDecoding& text)
{
    const qsizetype unit = text.unitSize;
    for (qsizetype i = from; i + unit <= data.size(); i += unit) {
        const char* const c = data.constData() + i;
        const char low = c[text.lowByte];
        if ((low == '\r' || low == '\n') && (unit == 1 || c[1 - text.lowByte] == 0))
            return i;
    }
    return -1;
}

// The length of the first bytes of data, at most size, that hold whole
// characters: a UTF-8 sequence or a UTF-16 pair is not cut.
qsizetype wholeCharacters(QByteArrayView data, qsizetype size, const TextDecoding& text)
{
    data = data.first(std::min(size, data.size()));
    if (text.unitSize == 1)
        return text.utf8 ? wholeUtf8Length(data) : data.size();
    qsizetype whole = data.size() - data.size() % 2;
    if (whole >= 2 && (uchar(data[whole - 2 + (1 - text.lowByte)]) & 0xFC) == 0xD8)
        whole -= 2;
    return whole;
}

// An item of more than longest units of the file (bytes, or UTF-16 units)
// becomes its start of at most longest + 1 units, whole characters, and "…",
// as appendLines cuts a line that does not end within what it holds.
void cutLongItem(QString& item, qsizetype longest, const TextDecoding& text)
{
    if (item.size() * (text.utf8 ? 3 : 1) <= longest)
        return; // UTF-8 takes at most three bytes per UTF-16 unit
    if (text.utf8) {
        const QByteArray bytes = item.toUtf8();
        if (bytes.size() <= longest)
            return;
        item = QString::fromUtf8(bytes.first(wholeUtf8Length(bytes.first(longest + 1))));
    } else {
        if (item.size() <= longest)
            return;
        qsizetype keep = longest + 1;
        if (text.unitSize == 2 && item[keep - 1].isHighSurrogate())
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
// once. When text.mustBeUtf8 and a block of lines is not valid UTF-8, the
// file goes on as Windows-1252 if every line before was ASCII, which reads
// the same in both; otherwise this returns false without appending the block.
// A line of more than longest units (longest >= 0) is not held: its first
// longest + 1 units, whole characters, and "…" stand for it, and the rest is
// only checked for the encoding.
bool appendLines(QFile& file, const QString& path, const LineSink& sink, TextDecoding& text,
                 qsizetype longest = -1)
{
    // cut: the first line is the start of a longer one.
    auto append = [&sink, &text, longest](QString decoded, bool cut) {
        QStringList pieces;
        splitLines(std::move(decoded), pieces);
        if (pieces.isEmpty())
            return;
        if (longest >= 0)
            for (qsizetype i = cut ? 1 : 0; i < pieces.size(); ++i)
                cutLongItem(pieces[i], longest, text);
        if (cut)
            pieces.first() += QChar(0x2026);
        sink(std::move(pieces));
    };
    bool allAscii = true;
    auto decode = [&](QByteArrayView bytes, QString& decoded) {
        // Qt 6.4's UTF-8 decoder does not report invalid bytes through
        // hasError(), so the bytes are checked before they are decoded.
        if (text.mustBeUtf8 && !bytes.isValidUtf8()) {
            if (!allAscii)
                return false;
            text = windows1252();
        }
        decoded = text.decoder.decode(bytes);
        if (text.unitSize == 2)
            replaceLoneSurrogates(decoded);
        // Valid UTF-8 gives one character per byte only when all is ASCII.
        allAscii = allAscii && decoded.size() == bytes.size();
        return true;
    };

    // A long line's start waits in buffer while the rest of it is passed
    // over; a UTF-8 character cut by a block end waits in utf8Tail.
    bool passing = false;
    bool cut = false; // buffer starts with the kept start of a long line
    qsizetype keptStart = 0; // its size
    QByteArray utf8Tail;
    // Checks bytes passed over as decode() checks what it decodes.
    auto passOver = [&](QByteArrayView bytes, const QByteArray& kept, bool atEnd) {
        if (!text.mustBeUtf8)
            return true;
        QByteArray joined = utf8Tail + bytes.toByteArray();
        const qsizetype whole = atEnd ? joined.size() : wholeUtf8Length(joined);
        const QByteArrayView checked = QByteArrayView(joined).first(whole);
        if (checked.isValidUtf8()) {
            allAscii = allAscii && isAscii(checked);
            utf8Tail = joined.sliced(whole);
            return true;
        }
        if (!allAscii || !isAscii(kept))
            return false;
        text = windows1252();
        utf8Tail.clear();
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
        if (text.lookForMark) {
            if (got != 0 && buffer.size() < 3)
                continue;
            takeByteOrderMark(buffer, text);
            scanFrom = 0;
        }
        if (got == 0)
            break;
        if (passing) {
            // Up to the line's end, or to the last whole unit read.
            const qsizetype end = firstLineEnd(buffer, keptStart, text);
            const qsizetype upTo =
                end >= 0 ? end : buffer.size() - (buffer.size() - keptStart) % text.unitSize;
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
            buffer.size() - buffer.size() % text.unitSize > longest * text.unitSize) {
            // The unfinished line is too long: keep its start, pass over the rest.
            const qsizetype keep =
                wholeCharacters(buffer, (longest + 1) * text.unitSize, text);
            const qsizetype whole = buffer.size() - (buffer.size() - keep) % text.unitSize;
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
    // the file is half a character and becomes U+FFFD; it is not handed to
    // the decoder, which drops a lone byte when it is all its input.
    if (!buffer.isEmpty()) {
        const qsizetype halfUnit = buffer.size() % text.unitSize;
        QString last;
        if (!decode(QByteArrayView(buffer).chopped(halfUnit), last))
            return false;
        if (halfUnit != 0 && !passing)
            last += QChar::ReplacementCharacter;
        buffer = QByteArray(); // one very long line: its bytes go before it is split
        append(std::move(last), cut);
    }
    return true;
}

} // namespace

namespace {

std::atomic<qsizetype> g_readBlockSize{kReadBlockSize};

} // namespace

qsizetype readBlockSize()
{
    return g_readBlockSize.load(std::memory_order_relaxed);
}

void setReadBlockSize(qsizetype bytes)
{
    g_readBlockSize.store(std::max<qsizetype>(bytes, 4), std::memory_order_relaxed);
}

qsizetype wholeUtf8Length(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(size, 4); ++back) {
        const uchar c = uchar(bytes[size - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte
        const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

void replaceLoneSurrogates(QString& text)
{
    const qsizetype size = text.size();
    const QChar* c = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (!c[i].isSurrogate())
            continue;
        if (c[i].isHighSurrogate() && i + 1 < size && c[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        text[i] = QChar::ReplacementCharacter;
        c = text.constData(); // the write may have detached the text
    }
}

std::optional<ByteOrderMark> byteOrderMark(QByteArrayView start)
{
    const auto marked =
        QStringConverter::encodingForData(start.first(std::min<qsizetype>(start.size(), 3)));
    if (!marked)
        return std::nullopt;
    switch (*marked) {
    case QStringConverter::Utf8:
        return ByteOrderMark{TextEncoding::Utf8, 3};
    case QStringConverter::Utf16LE:
        return ByteOrderMark{TextEncoding::Utf16LE, 2};
    case QStringConverter::Utf16BE:
        return ByteOrderMark{TextEncoding::Utf16BE, 2};
    default:
        return std::nullopt;
    }
}

// Decoders never drop a byte-order mark themselves, and keep no half
// character for the next call. Windows-1252 comes from ICU through Qt; like
// Windows it maps the five bytes the code page leaves undefined to U+0081,
// U+008D, U+008F, U+0090 and U+009D.
QStringDecoder textDecoder(TextEncoding encoding)
{
    constexpr QStringConverter::Flags flags =
        QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless;
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return QStringDecoder(QStringConverter::Utf16LE, flags);
    case TextEncoding::Utf16BE:
        return QStringDecoder(QStringConverter::Utf16BE, flags);
    case TextEncoding::Windows1252: {
        QStringDecoder decoder("windows-1252", flags);
        if (!decoder.isValid())
            decoder = QStringDecoder(QStringConverter::Latin1, flags);
        return decoder;
    }
    case TextEncoding::Utf8:
        break;
    }
    return QStringDecoder(QStringConverter::Utf8, flags);
}

void splitLines(QString text, QStringList& pieces)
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
        start = i + 1;
    }
    if (start != size)
        piece(start, size);
    if (firstStart >= 0 && !several) {
        text.truncate(firstEnd);
        text.remove(0, firstStart);
        pieces.append(std::move(text));
    }
}

void readTextFile(const QString& path, const LineSink& sink, const std::function<void()>& restart)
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
    TextDecoding text = utf8OrAsMarked();
    if (appendLines(file, path, sink, text))
        return;
    restart();
    rewind(file, path);
    TextDecoding again = windows1252();
    appendLines(file, path, sink, again);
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
    // The same reading as AddLinesFromFile, counting instead of keeping: it
    // settles whether the file is UTF-8 (or marked) or Windows-1252.
    const LineSink count = [this](QStringList&& lines) { m_count += lines.size(); };
    rewind(m_file, m_name);
    TextDecoding text = utf8OrAsMarked();
    if (appendLines(m_file, m_name, count, text, m_longest))
        return;
    m_windows1252 = true;
    m_count = 0;
    rewind(m_file, m_name);
    TextDecoding again = windows1252();
    appendLines(m_file, m_name, count, again, m_longest);
}

void TextFileLines::read(const LineSink& sink)
{
    const StatementFailure changed(
        QStringLiteral("Cannot read %1: it changed while it was read").arg(quoted(m_name)));
    rewind(m_file, m_name);
    TextDecoding text = m_windows1252 ? windows1252() : utf8OrAsMarked();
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
