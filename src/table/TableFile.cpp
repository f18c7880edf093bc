#include "table/TableFile.h"

#include "table/CsvReader.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace table {

namespace {

using csv::CsvReader;
using csv::kMaxFields;
using csv::Rules;

// The layout is guessed from this many rows at the start of the file, read
// from at most about this many bytes.
constexpr int kSampleRows = 50;
constexpr qint64 kSampleBytes = 256 * 1024;
// TableItems hands items on in blocks of about this many.
constexpr qsizetype kItemsPerBlock = 4096;
// A file of at most this many bytes is read on the calling thread alone: it
// holds one block of items unless its rows are shorter than 16 bytes, so a
// second thread reading ahead would mostly be waited for.
constexpr qint64 kSmallFile = 64 * 1024;

char delimiterByte(Delimiter delimiter)
{
    return char(delimiterCharacter(delimiter).unicode());
}

// The first rows of a file as they are read, before decoding: the bytes of
// their fields one after another, with where each field and each row ends (a
// row of thousands of empty fields takes no more than their ends).
class FirstRows : public csv::RowHandler
{
public:
    explicit FirstRows(int maxRows) : m_maxRows(maxRows) {}

    void field(int, QByteArrayView bytes) override
    {
        m_bytes.append(bytes);
        m_fieldEnds.append(m_bytes.size());
    }
    void row(qsizetype, qsizetype fields) override
    {
        m_rowEnds.append(m_fieldEnds.size());
        fieldCounts.append(fields);
    }
    bool enough() const override { return m_rowEnds.size() >= m_maxRows; }

    qsizetype rowCount() const { return m_rowEnds.size(); }

    // Whether any cell holds a byte outside ASCII, which UTF-8 and
    // Windows-1252 read differently. The fields of a row the reading
    // stopped in do not count.
    bool beyondAscii() const
    {
        const QByteArrayView cells = QByteArrayView(m_bytes).first(fieldStart(fieldsInRows()));
        return std::any_of(cells.begin(), cells.end(), [](char c) { return uchar(c) >= 0x80; });
    }

    QList<QStringList> decoded(items::TextEncoding encoding) const
    {
        csv::FieldDecoder decode(encoding);
        QList<QStringList> texts;
        texts.reserve(m_rowEnds.size());
        qsizetype field = 0;
        for (const qsizetype rowEnd : m_rowEnds) {
            QStringList cells;
            cells.reserve(rowEnd - field);
            for (; field < rowEnd; ++field)
                cells.append(decode(QByteArrayView(m_bytes).sliced(
                    fieldStart(field), m_fieldEnds[field] - fieldStart(field))));
            texts.append(std::move(cells));
        }
        return texts;
    }

    QList<qsizetype> fieldCounts; // beyond kMaxFields for a row read leniently
private:
    qsizetype fieldStart(qsizetype field) const { return field == 0 ? 0 : m_fieldEnds[field - 1]; }
    qsizetype fieldsInRows() const { return m_rowEnds.isEmpty() ? 0 : m_rowEnds.last(); }

    int m_maxRows;
    QByteArray m_bytes;
    QList<qsizetype> m_fieldEnds; // per field handed on
    QList<qsizetype> m_rowEnds;   // per row: the fields handed on up to its end
};

// How many of the rows share the field count, above 1, that most of them have.
qsizetype sharedFieldCount(const QList<qsizetype>& fieldCounts)
{
    std::map<qsizetype, qsizetype> rowsWith;
    qsizetype most = 0;
    for (const qsizetype fields : fieldCounts)
        if (fields > 1)
            most = std::max(most, ++rowsWith[fields]);
    return most;
}

// The delimiters in the order that wins a tie: the one the file's extension
// names, then the one least likely to occur inside a text; and the one taken
// when none fits.
struct DelimiterChoice
{
    std::array<Delimiter, 3> order;
    Delimiter fallback;
};

DelimiterChoice delimiterChoice(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return {{Delimiter::Comma, Delimiter::Semicolon, Delimiter::Tab}, Delimiter::Comma};
    if (suffix == QLatin1String("tsv") || suffix == QLatin1String("tab"))
        return {{Delimiter::Tab, Delimiter::Comma, Delimiter::Semicolon}, Delimiter::Tab};
    return {{Delimiter::Tab, Delimiter::Semicolon, Delimiter::Comma}, Delimiter::Comma};
}

// A number as tables write them: 12, -3, 1.5, 1,5 (decimal comma), 1,234.50,
// .5, 2e10, 15%.
bool isNumber(const QString& cell)
{
    static const QRegularExpression number(
        QStringLiteral(R"(^[+-]?(?:[0-9]+(?:[.,][0-9]+)*|[.,][0-9]+)(?:[eE][+-]?[0-9]+)?%?$)"));
    return number.match(cell.trimmed()).hasMatch();
}

// Words such as a column name is made of: a letter, no digit, nothing that
// marks a link, an address or a formula, one short line.
bool isPlainWords(const QString& cell)
{
    if (cell.size() > 64)
        return false;
    bool letter = false;
    for (const QChar c : cell) {
        if (c.isDigit() || QStringView(u":/\\@=?&%<>|\r\n").contains(c))
            return false;
        letter = letter || c.isLetter();
    }
    return letter;
}

// One word: letters, with no space in it.
bool isOneWord(const QString& cell)
{
    return isPlainWords(cell) &&
           std::none_of(cell.begin(), cell.end(), [](QChar c) { return c.isSpace(); });
}

// Whether the first row names the columns. It may when its cells are all
// filled, distinct and not numbers; it does when some column shows its cell
// to be of another kind than the cells below it: a name over numbers, words
// over values (codes, dates, links, addresses), or one word over texts of
// several words.
bool looksLikeHeader(const QList<QStringList>& rows)
{
    if (rows.size() < 2)
        return false;
    const QStringList& names = rows.first();
    for (const QString& name : names)
        if (name.trimmed().isEmpty() || isNumber(name))
            return false;
    if (!alikeColumnNames(names).isEmpty())
        return false;
    for (qsizetype c = 0; c < names.size(); ++c) {
        bool below = false;
        bool allNumbers = true;
        bool anyPlain = false;
        bool allSeveralWords = true;
        for (qsizetype r = 1; r < rows.size(); ++r) {
            const QString cell = rows[r].value(c);
            if (cell.isEmpty())
                continue;
            below = true;
            allNumbers = allNumbers && isNumber(cell);
            anyPlain = anyPlain || isPlainWords(cell);
            allSeveralWords = allSeveralWords && std::any_of(cell.begin(), cell.end(),
                                                             [](QChar c) { return c.isSpace(); });
        }
        if (!below)
            continue;
        if (allNumbers || (isPlainWords(names[c]) && !anyPlain) ||
            (isOneWord(names[c]) && allSeveralWords))
            return true;
    }
    return false;
}

// The items of a block as they are read, before decoding: the bytes of
// their texts and names one after another.
struct RawItems
{
    QByteArray bytes;
    // Per item: where its text starts in bytes and its size, then its name's.
    // [4]: 1 when the text is only the start of a longer one.
    std::vector<std::array<qsizetype, 5>> items;
};

// Blocks of items from the thread that reads the file to the thread that
// decodes them and hands them on; a few wait at the most.
class BlockQueue
{
public:
    // Waits for room; false once the taking side has stopped.
    bool put(RawItems&& block)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_blocks.size() < kWaiting || m_stopped; });
        if (m_stopped)
            return false;
        m_blocks.push_back(std::move(block));
        m_changed.notify_all();
        return true;
    }
    // The reading side is done; error is what ended it, if anything.
    void finish(std::exception_ptr error)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
        m_error = std::move(error);
        m_changed.notify_all();
    }
    // The next block; none once the reading side is done and all are taken.
    std::optional<RawItems> take()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_blocks.empty() || m_finished; });
        if (m_blocks.empty())
            return std::nullopt;
        RawItems block = std::move(m_blocks.front());
        m_blocks.pop_front();
        m_changed.notify_all();
        return block;
    }
    // The taking side takes no more: the reading side stops at its next block.
    void stop()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }
    std::exception_ptr error()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_error;
    }

private:
    static constexpr std::size_t kWaiting = 4;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<RawItems> m_blocks;
    bool m_finished = false;
    bool m_stopped = false;
    std::exception_ptr m_error;
};

// Thrown on the reading side when the taking side has stopped.
struct ReadingStopped
{
};

QString fieldsText(qsizetype fields)
{
    return fields == 1 ? QStringLiteral("1 field") : QStringLiteral("%1 fields").arg(fields);
}

// The rows of a table that become items: checked and counted and, when
// asked, gathered a block at a time.
class ItemRows : public csv::RowHandler
{
public:
    // longestText >= 0: a text of more bytes keeps only its start.
    ItemRows(bool header, int textColumn, int nameColumn, qsizetype longestText = -1)
        : m_headerToSkip(header), m_textColumn(textColumn), m_nameColumn(nameColumn),
          m_longestText(longestText)
    {
    }

    // Gathers the items' bytes and hands them to handOn a block at a time.
    void handTo(std::function<void(RawItems&&)> handOn) { m_handOn = std::move(handOn); }

    void field(int index, QByteArrayView bytes) override
    {
        m_content = m_content || !bytes.isEmpty();
        if (index == m_textColumn)
            m_hasText = !bytes.isEmpty();
        if (!m_handOn || bytes.isEmpty() || (index != m_textColumn && index != m_nameColumn))
            return;
        const bool cut = index == m_textColumn && m_longestText >= 0 && bytes.size() > m_longestText;
        if (cut)
            bytes = bytes.first(items::wholeUtf8Length(bytes.first(m_longestText + 1)));
        const qsizetype at = m_block.bytes.size();
        m_block.bytes.append(bytes);
        if (index == m_textColumn) {
            m_item[0] = at;
            m_item[1] = bytes.size();
            m_item[4] = cut ? 1 : 0;
        }
        if (index == m_nameColumn) {
            m_item[2] = at;
            m_item[3] = bytes.size();
        }
    }

    void row(qsizetype number, qsizetype fields) override
    {
        const bool content = std::exchange(m_content, false);
        const bool hasText = std::exchange(m_hasText, false);
        const std::array<qsizetype, 5> item = std::exchange(m_item, {});
        const bool header = std::exchange(m_headerToSkip, false);
        const bool missing = fields <= m_textColumn || fields <= m_nameColumn;
        if (!header && content && missing)
            noColumn(number, fields);
        const bool isItem = !header && content && !missing && hasText;
        if (isItem)
            ++m_count;
        // Rows passed over: empty lines before this row, a row of empty
        // fields, a row whose text cell is empty.
        m_blankRows += std::max<qsizetype>(number - m_lastRow - 1, 0);
        m_lastRow = number;
        if (!header && !content)
            ++m_blankRows;
        if (!header && content && !missing && !hasText)
            ++m_rowsWithoutText;
        if (m_handOn) {
            if (isItem)
                m_block.items.push_back(item);
            else
                m_block.bytes.truncate(m_rowStart);
            m_rowStart = m_block.bytes.size();
        }
    }

    bool enough() const override { return !m_problem.isEmpty(); }
    void pause() override
    {
        if (m_block.items.size() >= std::size_t(kItemsPerBlock))
            flush();
    }

    // Hands on the items gathered. A row being read, whose first fields may
    // be gathered already, goes on in the next block.
    void flush()
    {
        if (!m_handOn || m_block.items.empty())
            return;
        RawItems next;
        next.bytes.reserve(m_block.bytes.size());
        next.bytes.append(QByteArrayView(m_block.bytes).sliced(m_rowStart));
        next.items.reserve(m_block.items.size());
        m_block.bytes.truncate(m_rowStart);
        for (const std::size_t start : {std::size_t(0), std::size_t(2)})
            if (m_item[start + 1] > 0)
                m_item[start] -= m_rowStart;
        m_rowStart = 0;
        m_handOn(std::exchange(m_block, std::move(next)));
    }

    const QString& problem() const { return m_problem; }
    qsizetype count() const { return m_count; }
    qsizetype rowsWithoutText() const { return m_rowsWithoutText; }
    qsizetype blankRows() const { return m_blankRows; }

private:
    void noColumn(qsizetype row, qsizetype fields)
    {
        const bool noText = fields <= m_textColumn;
        m_problem = QStringLiteral("Row %1 has no column %2 (the %3 column): it has only %4.")
                        .arg(row)
                        .arg((noText ? m_textColumn : m_nameColumn) + 1)
                        .arg(noText ? QStringLiteral("text") : QStringLiteral("file name"),
                             fieldsText(fields));
    }

    bool m_headerToSkip;
    const int m_textColumn;
    const int m_nameColumn;
    const qsizetype m_longestText;
    std::function<void(RawItems&&)> m_handOn;

    // The row being read.
    bool m_content = false;
    bool m_hasText = false;
    std::array<qsizetype, 5> m_item = {};

    QString m_problem;
    qsizetype m_count = 0;
    qsizetype m_rowsWithoutText = 0;
    qsizetype m_blankRows = 0;
    qsizetype m_lastRow = 0; // the number of the last row reported
    RawItems m_block;
    qsizetype m_rowStart = 0; // where the row being read starts in m_block.bytes
};

// Decodes the items of a block into texts and names (empty where an item
// has no name).
void decodeItems(const RawItems& block, items::TextEncoding encoding, QStringList& texts,
                 QStringList& names)
{
    csv::FieldDecoder decode(encoding);
    const QByteArrayView bytes(block.bytes);
    texts.reserve(qsizetype(block.items.size()));
    names.reserve(qsizetype(block.items.size()));
    for (const std::array<qsizetype, 5>& item : block.items) {
        texts.append(decode(bytes.sliced(item[0], item[1])));
        if (item[4])
            texts.last() += QChar(0x2026); // the start of a longer text
        names.append(item[3] > 0 ? decode(bytes.sliced(item[2], item[3])) : QString());
    }
}

// Reads the items of a table on a second thread, which splits the file,
// while this one decodes them in encoding and hands them to sink a block
// behind; a small file is read on this thread alone, to the same effect.
// finished is called after the last row and before the last block is handed
// on; what it throws ends the reading and is thrown here.
void readItems(CsvReader& reader, const TableFormat& format, int textColumn, int nameColumn,
               qsizetype longestText, items::TextEncoding encoding, const TableSink& sink,
               const std::function<void(const ItemRows&)>& finished)
{
    ItemRows rows(format.header, textColumn, nameColumn, longestText);
    const auto readAll = [&] {
        reader.read(delimiterByte(format.delimiter), rows, Rules::Strict, -1,
                    longestText >= 0 ? csv::kLongestField : -1);
        finished(rows);
        rows.flush();
    };
    const auto decodeAndSink = [&](const RawItems& block) {
        QStringList texts;
        QStringList names;
        decodeItems(block, encoding, texts, names);
        sink(std::move(texts), std::move(names));
    };
    if (reader.size() <= kSmallFile) {
        rows.handTo([&](RawItems&& block) { decodeAndSink(block); });
        readAll();
        return;
    }

    BlockQueue queue;
    rows.handTo([&queue](RawItems&& block) {
        if (!queue.put(std::move(block)))
            throw ReadingStopped();
    });
    std::thread reading([&] {
        std::exception_ptr error;
        try {
            readAll();
        } catch (...) {
            error = std::current_exception();
        }
        queue.finish(error);
    });
    try {
        while (const std::optional<RawItems> block = queue.take())
            decodeAndSink(*block);
    } catch (...) {
        queue.stop();
        reading.join();
        throw;
    }
    reading.join();
    if (const std::exception_ptr error = queue.error())
        std::rethrow_exception(error);
}

void checkColumns(int textColumn, int nameColumn)
{
    if (textColumn < 0 || textColumn >= kMaxFields)
        throw TableError(QStringLiteral("There is no text column %1.").arg(textColumn + 1));
    if (nameColumn < -1 || nameColumn >= kMaxFields)
        throw TableError(QStringLiteral("There is no file name column %1.").arg(nameColumn + 1));
}

// "columns 1 and 3", "columns 1, 3 and 4".
QString columnList(const QList<int>& columns)
{
    QStringList numbers;
    for (const int c : columns)
        numbers.append(QString::number(c + 1));
    const QString last = numbers.takeLast();
    return QStringLiteral("columns %1 and %2").arg(numbers.join(QStringLiteral(", ")), last);
}

} // namespace

QChar delimiterCharacter(Delimiter delimiter)
{
    switch (delimiter) {
    case Delimiter::Semicolon:
        return u';';
    case Delimiter::Tab:
        return u'\t';
    case Delimiter::Comma:
        break;
    }
    return u',';
}

TablePreview previewTable(const QString& path, std::optional<TableFormat> format, int maxRows)
{
    CsvReader reader(path);

    // The delimiter that gives the same number of fields, above 1, on most of
    // the first rows, counted outside quotes; ties go by delimiterChoice.
    const DelimiterChoice choice = delimiterChoice(path);
    const std::array<Delimiter, 3>& order = choice.order;
    std::array<FirstRows, 3> samples{FirstRows(kSampleRows), FirstRows(kSampleRows),
                                     FirstRows(kSampleRows)};
    std::size_t chosen = std::find(order.begin(), order.end(), choice.fallback) - order.begin();
    qsizetype chosenShare = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        reader.read(delimiterByte(order[i]), samples[i], Rules::Lenient, kSampleBytes,
                    csv::kLongestField);
        const qsizetype share = sharedFieldCount(samples[i].fieldCounts);
        if (2 * share > samples[i].rowCount() && share > chosenShare) {
            chosen = i;
            chosenShare = share;
        }
    }

    TablePreview preview;
    preview.detected.delimiter = order[chosen];
    const TableFormat used = format.value_or(TableFormat{order[chosen], false});
    FirstRows first(std::max(maxRows, 0));
    if (maxRows > 0)
        reader.read(delimiterByte(used.delimiter), first, Rules::Strict, -1, csv::kLongestField);
    // A file without a byte-order mark is UTF-8 only when all of it is: the
    // rest of the file settles it (nothing is left after a reading to the end).
    if (samples[chosen].beyondAscii() || first.beyondAscii())
        reader.settleEncoding();
    const items::TextEncoding encoding = reader.fieldEncoding();

    preview.detected.header = looksLikeHeader(samples[chosen].decoded(encoding));
    preview.format = format.value_or(preview.detected);
    preview.rows = first.decoded(encoding);
    for (const QStringList& row : std::as_const(preview.rows))
        preview.columns = std::max(preview.columns, int(row.size()));
    // A row with fewer fields reads the missing ones as empty.
    for (QStringList& row : preview.rows)
        while (row.size() < preview.columns)
            row.append(QString());
    return preview;
}

QList<int> columnsNamed(const QStringList& header, const QString& name)
{
    const QString wanted = name.trimmed();
    QList<int> matches;
    for (qsizetype c = 0; c < header.size(); ++c)
        if (header[c].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            matches.append(int(c));
    return matches;
}

QString alikeColumnNames(const QStringList& header)
{
    QList<bool> seen(header.size(), false);
    QStringList groups;
    for (qsizetype c = 0; c < header.size(); ++c) {
        if (seen[c] || header[c].trimmed().isEmpty())
            continue;
        const QList<int> alike = columnsNamed(header, header[c]);
        for (const int other : alike)
            seen[other] = true;
        if (alike.size() > 1)
            groups.append(QStringLiteral("\"%1\" names %2 alike")
                              .arg(header[c].trimmed(), columnList(alike)));
    }
    return groups.join(QStringLiteral("; "));
}

int resolveColumn(const QString& column, const QStringList& header, QString* problem,
                  bool firstRowGuessed)
{
    const auto refuse = [problem](const QString& why) {
        if (problem)
            *problem = why;
        return -1;
    };
    const QString given = column.trimmed();
    if (given.isEmpty())
        return refuse(QStringLiteral("No column is given."));

    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    if (number.match(given).hasMatch()) {
        const qsizetype columns = header.isEmpty() ? kMaxFields : header.size();
        bool ok = false;
        const qlonglong n = given.toLongLong(&ok);
        if (ok && n >= 1 && n <= columns)
            return int(n - 1);
        if (header.isEmpty())
            return refuse(QStringLiteral("There is no column %1: columns are numbered from 1 "
                                         "to 10,000.")
                              .arg(given));
        return refuse(QStringLiteral("There is no column %1: the table has %2, numbered from 1.")
                          .arg(given, columns == 1 ? QStringLiteral("1 column")
                                                   : QStringLiteral("%1 columns").arg(columns)));
    }

    if (header.isEmpty() && firstRowGuessed)
        return refuse(QStringLiteral("There is no column named \"%1\": the first row was not "
                                     "taken as column names. Give --header if it holds them, "
                                     "or the column's number, from 1.")
                          .arg(given));
    if (header.isEmpty())
        return refuse(QStringLiteral("There is no column named \"%1\": the table has no header "
                                     "row, so give the column's number, from 1.")
                          .arg(given));
    const QList<int> matches = columnsNamed(header, given);
    if (matches.size() == 1)
        return matches.first();
    if (matches.size() > 1)
        return refuse(QStringLiteral("\"%1\" names %2 alike; give the column's number.")
                          .arg(given, columnList(matches)));
    QStringList names;
    for (qsizetype c = 0; c < header.size() && c < 20; ++c)
        names.append(u'"' + header[c] + u'"');
    if (header.size() > 20)
        names.append(QStringLiteral("…"));
    return refuse(QStringLiteral("There is no column named \"%1\". The columns are %2.")
                      .arg(given, names.join(QStringLiteral(", "))));
}

struct TableItems::Private
{
    explicit Private(const QString& path) : reader(path) {}

    CsvReader reader;
    TableFormat format;
    int textColumn = 0;
    int nameColumn = -1;
    qsizetype longestText = -1;
    qsizetype count = 0;
    items::TextEncoding encoding = items::TextEncoding::Utf8;
};

TableItems::TableItems(const QString& path, const TableFormat& format, int textColumn,
                       int nameColumn, qsizetype longestText)
{
    checkColumns(textColumn, nameColumn);
    d = std::make_unique<Private>(path);
    d->format = format;
    d->textColumn = textColumn;
    d->nameColumn = nameColumn;
    d->longestText = longestText;
    ItemRows check(format.header, textColumn, nameColumn, longestText);
    d->reader.read(delimiterByte(format.delimiter), check, Rules::Strict, -1,
                   longestText >= 0 ? csv::kLongestField : -1);
    if (!check.problem().isEmpty())
        throw TableError(check.problem());
    d->count = check.count();
    d->encoding = d->reader.fieldEncoding();
}

TableItems::~TableItems() = default;

qsizetype TableItems::count() const
{
    return d->count;
}

void TableItems::read(const TableSink& sink)
{
    readItems(d->reader, d->format, d->textColumn, d->nameColumn, d->longestText, d->encoding,
              sink,
              [this](const ItemRows& rows) {
                  // The last block waits until the file has read as it did before.
                  if (!rows.problem().isEmpty() || rows.count() != d->count ||
                      d->reader.fieldEncoding() != d->encoding)
                      throw TableError(
                          QStringLiteral("Cannot read \"%1\": it changed while it was read")
                              .arg(d->reader.path()));
              });
}

TableContent readTableItems(const QString& path, const TableFormat& format, int textColumn,
                            int nameColumn)
{
    checkColumns(textColumn, nameColumn);
    // The blocks are joined at the end, when their total is known: a list
    // grown item by item would be copied each time it outgrows its room.
    std::vector<QStringList> texts;
    std::vector<QStringList> names;
    const auto keep = [&](QStringList&& blockTexts, QStringList&& blockNames) {
        texts.push_back(std::move(blockTexts));
        if (nameColumn >= 0)
            names.push_back(std::move(blockNames));
    };
    const auto joined = [](std::vector<QStringList>& blocks) {
        qsizetype total = 0;
        for (const QStringList& block : blocks)
            total += block.size();
        QStringList all;
        all.reserve(total);
        for (QStringList& block : blocks)
            all.append(std::move(block));
        return all;
    };

    bool utf8 = false;
    qsizetype rowsWithoutText = 0;
    qsizetype blankRows = 0;
    {
        // Decoded as UTF-8 as it is read, which is what a file with a
        // byte-order mark, or of valid UTF-8 throughout, turns out to be.
        // Which rows hold items does not depend on the encoding.
        CsvReader reader(path);
        readItems(reader, format, textColumn, nameColumn, -1, items::TextEncoding::Utf8, keep,
                  [&](const ItemRows& rows) {
                      if (!rows.problem().isEmpty())
                          throw TableError(rows.problem());
                      rowsWithoutText = rows.rowsWithoutText();
                      blankRows = rows.blankRows();
                  });
        utf8 = reader.fieldEncoding() == items::TextEncoding::Utf8;
    }
    if (!utf8) {
        // A byte sequence further on that UTF-8 does not allow makes it a
        // Windows-1252 file: read again, checked whole first.
        texts.clear();
        names.clear();
        TableItems table(path, format, textColumn, nameColumn);
        table.read(keep);
    }
    return TableContent{joined(texts), joined(names), rowsWithoutText, blankRows};
}

} // namespace table
