#include "table/CsvReader.h"

#include "table/TableFile.h"

#include <QtEndian>

#include <csv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace table::csv {

namespace {

// Bytes handed to libcsv at a time. Between two of them the reader stops when
// asked and the handler hands on its items, so a row of a million fields is
// refused after a few kilobytes of it.
constexpr qsizetype kParseChunk = 32 * 1024;
// The least room libcsv's field buffer grows by; it grows by its whole size
// once that is larger, so a field of many megabytes is not copied at every step.
constexpr size_t kMinGrowth = 4096;

QString quoted(const QString& path)
{
    return u'"' + path + u'"';
}

TableError cannotRead(const QString& path, const QString& reason)
{
    return TableError(QStringLiteral("Cannot read %1: %2").arg(quoted(path), reason));
}

// message holds %1 for the row's number.
TableError rowError(qsizetype row, const char* message)
{
    return TableError(QString::fromLatin1(message).arg(row));
}

// RFC 4180: spaces belong to their field. libcsv would trim them off fields
// without quotes.
int noSpaces(unsigned char)
{
    return 0;
}

// Removes the first bytes of buffer and keeps its room, so that the next
// block is read into the same memory.
void dropFront(QByteArray& buffer, qsizetype bytes)
{
    const qsizetype rest = buffer.size() - bytes;
    std::memmove(buffer.data(), buffer.constData() + bytes, size_t(rest));
    buffer.resize(rest);
}

} // namespace

// One reading of the file: where the rows stand, and libcsv's state.
//
// A row of plain fields (no quote in them) and fields wholly in quotes (no
// quote inside) is split here: RFC 4180 reads such a row no other way, and
// most rows of most tables are like that. libcsv reads every other row:
// doubled quotes, quotes out of place, and a row cut by the end of what has
// been read so far. It then holds the row until the row ends at a line end.
struct CsvReader::Parse
{
    Parse(char delimiter, RowHandler& handler, Rules rules, qint64 maxBytes, qsizetype fieldCap)
        : delimiter(delimiter), handler(handler), rules(rules), maxBytes(maxBytes),
          fieldCap(fieldCap)
    {
        csv_init(&parser, rules == Rules::Strict ? CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL
                                                 : CSV_REPALL_NL);
        csv_set_delim(&parser, uchar(delimiter));
        csv_set_space_func(&parser, noSpaces);
        for (const uchar c : {uchar(delimiter), uchar('"'), uchar('\r'), uchar('\n')})
            fieldStops[c] = true;
    }
    ~Parse() { csv_free(&parser); }
    Parse(const Parse&) = delete;
    Parse& operator=(const Parse&) = delete;

    bool ignoring() const { return stopped || tooManyFields; }

    void addField(const char* bytes, qsizetype size)
    {
        if (ignoring())
            return;
        if (fields < kMaxFields)
            handler.field(int(fields), QByteArrayView(bytes, size));
        else if (rules == Rules::Strict)
            tooManyFields = true;
        ++fields;
    }

    // Every CR and LF outside a field ends a row (libcsv reports them all:
    // CSV_REPALL_NL), so that empty lines count as rows; the LF of a CR LF
    // ends nothing more.
    void endRow(int end)
    {
        rowEnded = true;
        if (ignoring())
            return;
        if (fields == 0) {
            const bool crLf = end == CSV_LF && lastEnd == CSV_CR;
            lastEnd = crLf ? 0 : end;
            if (!crLf)
                ++row;
            return;
        }
        handler.row(row, fields);
        ++row;
        fields = 0;
        lastEnd = end;
        stopped = handler.enough();
    }

    static void onField(void* bytes, size_t size, void* data)
    {
        static_cast<Parse*>(data)->addField(static_cast<const char*>(bytes), qsizetype(size));
    }
    static void onRow(int end, void* data) { static_cast<Parse*>(data)->endRow(end); }

    // Hands bytes to libcsv; throws for what it refuses.
    void parseHeld(const char* bytes, qsizetype size)
    {
        if (size == 0)
            return;
        csv_set_blk_size(&parser, std::max(kMinGrowth, csv_get_buffer_size(&parser)));
        const size_t done = csv_parse(&parser, bytes, size_t(size), onField, onRow, this);
        // A field longer than the cap keeps only its start: libcsv writes on
        // from entry_pos, so its buffer stops growing.
        if (fieldCap >= 0 && parser.entry_pos > size_t(fieldCap))
            parser.entry_pos = size_t(fieldCap);
        if (ignoring() || done == size_t(size))
            return;
        if (csv_error(&parser) == CSV_EPARSE)
            throw rowError(row, "Row %1: a quote is out of place. A field that holds quotes "
                                "must be in quotes, with each quote in it doubled.");
        throw rowError(row, "Row %1 is too large to read.");
    }

    // Reads the row that starts at at when its fields are plain (none of the
    // delimiter, a quote, a CR or an LF in them) or wholly in quotes with no
    // quote inside: puts them in cells and returns the CR or LF that ends the
    // row. nullptr when libcsv is to read the row: when it is none such, does
    // not end before end, or has more than kMaxFields fields.
    const char* splitRow(const char* at, const char* end)
    {
        cells.clear();
        if (at != end && (*at == '\r' || *at == '\n'))
            return at; // an empty line
        for (const char* p = at;;) {
            if (p != end && *p == '"') {
                const char* const close =
                    static_cast<const char*>(std::memchr(p + 1, '"', size_t(end - p - 1)));
                if (!close)
                    return nullptr;
                cells.push_back(QByteArrayView(p + 1, close - p - 1));
                p = close + 1;
            } else {
                const char* const q = plainEnd(p, end);
                if (q != end && *q == '"')
                    return nullptr;
                cells.push_back(QByteArrayView(p, q - p));
                p = q;
            }
            if (p == end || cells.size() > size_t(kMaxFields))
                return nullptr;
            if (*p == '\r' || *p == '\n')
                return p;
            if (*p != delimiter)
                return nullptr; // more after a closing quote
            ++p;
        }
    }

    // The first delimiter, quote, CR or LF from p on, or end. Eight bytes
    // are looked at a time: a byte of x equal to one of them is a zero byte of
    // x ^ that byte repeated, and (y - ones) & ~y & highs marks the zero bytes
    // of y; a mark above the lowest may be false, the lowest never is.
    const char* plainEnd(const char* p, const char* end) const
    {
        constexpr quint64 ones = 0x0101010101010101;
        constexpr quint64 highs = 0x8080808080808080;
        const auto zeroBytes = [](quint64 y) { return (y - ones) & ~y & highs; };
        for (; end - p >= 8; p += 8) {
            const quint64 x = qFromLittleEndian<quint64>(p); // byte i at bits 8i
            const quint64 found = zeroBytes(x ^ (ones * uchar(delimiter))) |
                                  zeroBytes(x ^ (ones * '"')) | zeroBytes(x ^ (ones * '\r')) |
                                  zeroBytes(x ^ (ones * '\n'));
            if (found)
                return p + qCountTrailingZeroBits(found) / 8;
        }
        while (p != end && !fieldStops[uchar(*p)])
            ++p;
        return p;
    }

    void take(const char* bytes, qsizetype size)
    {
        const char* at = bytes;
        const char* const end = bytes + size;
        // The next LF is looked for once, and a CR only up to it: a file of CR
        // line ends is not searched to its end for every line.
        const char* nextLf = nullptr;
        while (at != end && !ignoring()) {
            if (!held) {
                const char* const rowEnd = splitRow(at, end);
                if (rowEnd) {
                    for (const QByteArrayView& cell : cells)
                        addField(cell.data(), cell.size());
                    endRow(uchar(*rowEnd));
                    at = rowEnd + 1;
                    continue;
                }
                held = true;
            }
            // libcsv reads on to the next line end, where the row may end.
            if (nextLf < at) {
                const void* lf = std::memchr(at, '\n', size_t(end - at));
                nextLf = lf ? static_cast<const char*>(lf) : end;
            }
            const void* cr = std::memchr(at, '\r', size_t(nextLf - at));
            const char* const lineEnd = cr ? static_cast<const char*>(cr) : nextLf;
            rowEnded = false;
            parseHeld(at, lineEnd - at + (lineEnd == end ? 0 : 1));
            if (lineEnd == end)
                return;
            held = !rowEnded;
            at = lineEnd + 1;
        }
    }

    csv_parser parser;
    std::vector<QByteArrayView> cells; // of the row being split
    bool fieldStops[256] = {};         // bytes that end a plain field
    const char delimiter;
    RowHandler& handler;
    const Rules rules;
    const qint64 maxBytes;
    const qsizetype fieldCap;
    qint64 parsed = 0;
    qsizetype row = 1;     // the row being read
    qsizetype fields = 0;  // its fields so far
    int lastEnd = 0;       // the character that ended the row before
    bool held = false;     // libcsv holds the row being read
    bool rowEnded = false; // a row ended since this was last cleared
    bool stopped = false;  // the handler has enough
    bool full = false;     // maxBytes have been parsed
    bool tooManyFields = false;
};

FieldDecoder::FieldDecoder(items::TextEncoding encoding)
    : m_utf8(encoding == items::TextEncoding::Utf8), m_decoder(items::textDecoder(encoding))
{
}

QString FieldDecoder::operator()(QByteArrayView bytes)
{
    // QString::fromUtf8 is quicker, but it drops a byte-order mark at the
    // start, which the decoder keeps as a character as text import does.
    if (m_utf8 && !bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    return m_decoder.decode(bytes);
}

CsvReader::CsvReader(const QString& path) : m_path(path)
{
    // Opened without waiting, so that a FIFO without a writer is refused
    // instead of blocking; only a regular file is read. On a regular file
    // O_NONBLOCK changes nothing.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw TableError(
            QStringLiteral("Cannot open %1: %2").arg(quoted(path), qt_error_string(errno)));
    struct stat info = {};
    const bool statOk = ::fstat(fd, &info) == 0;
    const int statErrno = errno;
    if (!statOk || !S_ISREG(info.st_mode)) {
        ::close(fd);
        if (!statOk)
            throw cannotRead(path, qt_error_string(statErrno));
        throw cannotRead(path, S_ISDIR(info.st_mode)
                                   ? QStringLiteral("it is a folder, not a file")
                                   : QStringLiteral("it is not a regular file "
                                                    "(a pipe, socket or device)"));
    }
    if (!m_file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                     QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw cannotRead(path, m_file.errorString());
    }
}

CsvReader::~CsvReader() = default;

void CsvReader::rewind()
{
    if (!m_file.seek(0))
        throw cannotRead(m_path, m_file.errorString());
    m_text = items::TextDecoding::fromStart();
}

bool CsvReader::readBlock(QByteArray& buffer)
{
    const qsizetype kept = buffer.size();
    buffer.resize(kept + items::readBlockSize());
    const qint64 got = m_file.read(buffer.data() + kept, items::readBlockSize());
    if (got < 0)
        throw cannotRead(m_path, m_file.errorString());
    buffer.resize(kept + got);
    return got > 0;
}

bool CsvReader::read(char delimiter, RowHandler& handler, Rules rules, qint64 maxBytes,
                     qsizetype fieldCap)
{
    Parse parse(delimiter, handler, rules, maxBytes, fieldCap);
    rewind();
    QByteArray buffer;
    buffer.reserve(items::readBlockSize() + 8);
    for (;;) {
        const bool more = readBlock(buffer);
        if (m_text.looksForMark() && !m_text.takeByteOrderMark(buffer, more))
            continue;
        if (!more)
            break;
        // A character cut by the end of the block waits for the next one.
        const qsizetype whole = m_text.wholeCharacters(buffer);
        feed(QByteArrayView(buffer).first(whole), false, parse);
        dropFront(buffer, whole);
        if (parse.stopped || parse.full) {
            // The next reading (settleEncoding) starts with the cut character.
            if (!m_file.seek(m_file.pos() - buffer.size()))
                throw cannotRead(m_path, m_file.errorString());
            return false;
        }
    }
    feed(buffer, true, parse);
    if (parse.stopped || parse.full)
        return false;
    if (csv_fini(&parse.parser, Parse::onField, Parse::onRow, &parse) != 0)
        throw rowError(parse.row,
                       "Row %1: a quoted field is not closed before the end of the file.");
    if (parse.tooManyFields)
        throw rowError(parse.row, "Row %1 has more than 10,000 fields.");
    return true;
}

// Hands bytes of whole characters to the parser; the last bytes of a file may
// end in half a character.
void CsvReader::feed(QByteArrayView bytes, bool last, Parse& parse)
{
    if (m_text.unitSize() == 1) {
        // Whole characters: a sequence cut short before them is no UTF-8.
        m_text.checkUtf8(bytes, true);
        parseBytes(bytes, parse);
        return;
    }
    // UTF-16 becomes UTF-8, where the delimiters, quotes and line ends are
    // single bytes. A lone byte at the end of the file is half a character:
    // U+FFFD, as text import reads it.
    parseBytes(m_text.decode(bytes, last).toUtf8(), parse);
}

void CsvReader::parseBytes(QByteArrayView bytes, Parse& parse)
{
    const qsizetype parseChunk = std::min(kParseChunk, items::readBlockSize());
    for (qsizetype at = 0; at < bytes.size();) {
        // A stretch up to a line end where there is one, so that few lines
        // are cut.
        QByteArrayView chunk = bytes.sliced(at, std::min(parseChunk, bytes.size() - at));
        if (at + chunk.size() < bytes.size()) {
            const qsizetype lf = chunk.lastIndexOf('\n');
            const qsizetype cr = chunk.sliced(lf + 1).lastIndexOf('\r');
            const qsizetype lineEnd = cr >= 0 ? lf + 1 + cr : lf;
            if (lineEnd >= 0)
                chunk.truncate(lineEnd + 1);
        }
        at += chunk.size();
        const void* const nul = std::memchr(chunk.data(), 0, size_t(chunk.size()));
        parse.take(chunk.data(), nul ? static_cast<const char*>(nul) - chunk.data() : chunk.size());
        if (parse.stopped)
            return;
        if (parse.tooManyFields)
            throw rowError(parse.row, "Row %1 has more than 10,000 fields.");
        if (nul)
            throw rowError(parse.row, "The file is not text: row %1 holds a NUL byte.");
        parse.handler.pause();
        parse.parsed += chunk.size();
        if (parse.maxBytes >= 0 && parse.parsed >= parse.maxBytes) {
            parse.full = true;
            return;
        }
    }
}

void CsvReader::settleEncoding()
{
    if (m_text.settledEncoding() != items::TextEncoding::Utf8 || !m_text.mustBeUtf8())
        return;
    QByteArray buffer;
    buffer.reserve(items::readBlockSize() + 8);
    bool valid = true;
    while (valid && readBlock(buffer)) {
        valid = m_text.checkUtf8(buffer, false);
        buffer.clear();
    }
    if (valid)
        m_text.checkUtf8({}, true);
}

items::TextEncoding CsvReader::fieldEncoding() const
{
    // A UTF-16 file's fields are UTF-8.
    if (m_text.marked())
        return items::TextEncoding::Utf8;
    return m_text.settledEncoding();
}

} // namespace table::csv
