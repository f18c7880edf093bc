/*
 * Turns table rows into texts and names through a Composer. CsvReader feeds raw fields to
 * ComposedRows, which decodes the needed cells, composes at the end of a row and collects
 * failures. composeTable() keeps all items and reads again if its assumed encoding was wrong.
 * ComposedItems settles the encoding and checks the rows in its constructor, then read() composes
 * them anew and passes them on in blocks through BlockRows. composePreview() works on cells
 * already decoded.
 */
#include "compose/ComposedTable.h"

#include "table/CsvReader.h"

#include <QLocale>

#include <algorithm>
#include <functional>
#include <utility>

namespace compose {

namespace {

using table::TableError;

// Items handed on in blocks of about this many.
constexpr qsizetype kItemsPerBlock = 4096;

// Reads nothing: a reading to the end settles the file's encoding and its
// strict rules.
class WholeFile : public table::csv::RowHandler
{
public:
    void field(int, QByteArrayView) override {}
    void row(qsizetype, qsizetype) override {}
};

QString fieldsText(qsizetype fields)
{
    return fields == 1 ? QStringLiteral("1 field") : QStringLiteral("%1 fields").arg(fields);
}

// The rows of a table made into items: the cells of the columns the
// composer reads, decoded, then composed row by row.
class ComposedRows : public table::csv::RowHandler
{
public:
    using Keep = std::function<void(QString&& text, QString&& name)>;

    // The composer is held by reference and must outlive this object. Without a keep function rows
    // are composed and counted but not stored, which is how a table is checked.
    ComposedRows(const Composer& composer, bool header, items::TextEncoding encoding, Keep keep)
        : m_composer(composer), m_decode(encoding), m_headerToSkip(header),
          m_used(composer.width(), false), m_cells(composer.width()), m_keep(std::move(keep))
    {
        for (const int column : composer.columns())
            m_used[column] = true;
    }

    // Cells the composer does not read are not decoded, yet still mark the row as having content.
    // An empty field stores nothing and relies on row() having cleared the cell.
    void field(int index, QByteArrayView bytes) override
    {
        m_content = m_content || !bytes.isEmpty();
        if (index < m_used.size() && m_used[index] && !bytes.isEmpty())
            m_cells[index] = m_decode(bytes);
    }

    void row(qsizetype number, qsizetype fields) override
    {
        const bool content = std::exchange(m_content, false);
        // The first row delivered is taken as the header even if it is empty; it is neither
        // composed nor counted as blank.
        const bool header = std::exchange(m_headerToSkip, false);
        // A jump in row numbers counts as blank rows: row 6 straight after row 3 adds 6 - 3 - 1 =
        // 2.
        m_blankRows += std::max<qsizetype>(number - m_lastRow - 1, 0);
        m_lastRow = number;
        if (!header && !content)
            ++m_blankRows;
        if (!header && content)
            item(number, fields);
        // Cleared, not removed: m_cells must keep its length, and a value left behind would pass
        // for the next row's empty cell.
        for (QString& cell : m_cells)
            cell.clear();
    }

    const QStringList& problems() const { return m_problems; }
    qsizetype failed() const { return m_failed; }
    qsizetype count() const { return m_count; }
    qsizetype rowsWithoutText() const { return m_rowsWithoutText; }
    qsizetype blankRows() const { return m_blankRows; }

    // The refusal for the rows that failed; empty when none did.
    QString refusal() const
    {
        if (m_failed == 0)
            return QString();
        QStringList lines = m_problems;
        if (m_failed > m_problems.size())
            lines.append(
                QStringLiteral("… and %1 more rows")
                    .arg(QLocale(QLocale::English).toString(m_failed - m_problems.size())));
        return lines.join(u'\n');
    }

private:
    void item(qsizetype number, qsizetype fields)
    {
        // A row of 3 fields under a composer of width 5 fails with "it has no column 5, only 3
        // fields". Testing this first makes a short row a failure, not a row without text.
        if (fields < m_composer.width()) {
            fail(number, QStringLiteral("it has no column %1, only %2")
                             .arg(m_composer.width())
                             .arg(fieldsText(fields)));
            return;
        }
        if (m_composer.skipsEmptyText() && m_cells.value(m_composer.textColumn()).isEmpty()) {
            ++m_rowsWithoutText;
            return;
        }
        QString text;
        QString name;
        const QString problem = m_composer.compose(m_cells, number, text, name);
        if (!problem.isEmpty()) {
            fail(number, problem);
            return;
        }
        ++m_count;
        // After the first failure nothing more is kept, since the table will be refused, but
        // composing goes on so that the failing rows are all counted.
        if (m_keep && m_failed == 0)
            m_keep(std::move(text), std::move(name));
    }

    void fail(qsizetype number, const QString& problem)
    {
        if (m_problems.size() < kRowsNamed)
            m_problems.append(QStringLiteral("Row %1: %2").arg(number).arg(problem));
        ++m_failed;
    }

    const Composer& m_composer;
    table::csv::FieldDecoder m_decode;
    bool m_headerToSkip;
    QList<bool> m_used;
    QStringList m_cells;
    Keep m_keep;
    bool m_content = false;
    qsizetype m_lastRow = 0;
    qsizetype m_blankRows = 0;
    qsizetype m_rowsWithoutText = 0;
    qsizetype m_count = 0;
    qsizetype m_failed = 0;
    QStringList m_problems;
};

char delimiterByte(table::Delimiter delimiter)
{
    return char(table::delimiterCharacter(delimiter).unicode());
}

// Reads the whole file once to settle its encoding; the encoding.
items::TextEncoding settledEncoding(table::csv::CsvReader& reader, const table::TableFormat& format)
{
    WholeFile whole;
    reader.read(delimiterByte(format.delimiter), whole, table::csv::Rules::Strict);
    return reader.fieldEncoding();
}

} // namespace

ComposedContent composeTable(const QString& path, const table::TableFormat& format,
                             const Composer& composer)
{
    table::csv::CsvReader reader(path);
    // Decoded as UTF-8 as it is read, which is what a file with a byte-order
    // mark, or of valid UTF-8 throughout, turns out to be; a file found to be
    // otherwise is read again in the encoding its whole reading settled.
    items::TextEncoding encoding = items::TextEncoding::Utf8;
    // Rows and content are made afresh in each pass, so nothing decoded wrongly carries over.
    for (;;) {
        ComposedContent content;
        ComposedRows rows(composer, format.header, encoding, [&](QString&& text, QString&& name) {
            content.texts.append(std::move(text));
            content.names.append(std::move(name));
        });
        reader.read(delimiterByte(format.delimiter), rows, table::csv::Rules::Strict);
        // Tested before the refusal, because failures found under the wrong encoding may not be
        // real ones.
        if (reader.fieldEncoding() != encoding) {
            encoding = reader.fieldEncoding();
            continue;
        }
        if (const QString refusal = rows.refusal(); !refusal.isEmpty())
            throw TableError(refusal);
        content.rowsWithoutText = rows.rowsWithoutText();
        content.blankRows = rows.blankRows();
        return content;
    }
}

struct ComposedItems::Private
{
    Private(const QString& path, const table::TableFormat& format, const Composer& composer)
        : reader(path), format(format), composer(composer)
    {
    }
    table::csv::CsvReader reader;
    // read() uses these copies of the format and composer, not the caller's objects, which may be
    // gone by then.
    table::TableFormat format;
    Composer composer;
    items::TextEncoding encoding = items::TextEncoding::Utf8;
    qsizetype count = 0;
};

ComposedItems::ComposedItems(const QString& path, const table::TableFormat& format,
                             const Composer& composer)
    : d(std::make_unique<Private>(path, format, composer))
{
    d->encoding = settledEncoding(d->reader, format);
    // The first reading only settled the encoding; this second one composes the rows with it. The
    // empty keep function discards the items, leaving the counts and failures.
    ComposedRows check(d->composer, format.header, d->encoding, {});
    d->reader.read(delimiterByte(format.delimiter), check, table::csv::Rules::Strict);
    if (const QString refusal = check.refusal(); !refusal.isEmpty())
        throw TableError(refusal);
    d->count = check.count();
}

ComposedItems::~ComposedItems() = default;

qsizetype ComposedItems::count() const
{
    return d->count;
}

namespace {

// Hands items on a block at a time between stretches of the file.
class BlockRows : public ComposedRows
{
public:
    // The base class stores the lambda before m_texts and m_names exist, so it must not be called
    // until rows arrive. The sink is held by reference and must outlive the reading.
    BlockRows(const Composer& composer, bool header, items::TextEncoding encoding,
              const table::TableSink& sink)
        : ComposedRows(composer, header, encoding,
                       [this](QString&& text, QString&& name) {
                           m_texts.append(std::move(text));
                           m_names.append(std::move(name));
                       }),
          m_sink(sink)
    {
    }
    void pause() override
    {
        // The size is tested only here, so a block can exceed kItemsPerBlock by what the last
        // stretch added.
        if (m_texts.size() >= kItemsPerBlock)
            flush();
    }
    void flush()
    {
        // Exchanging leaves both lists empty for the next block. The sink InputItems passes may
        // wait here until a block is taken, or throw to end the reading.
        if (!m_texts.isEmpty())
            m_sink(std::exchange(m_texts, {}), std::exchange(m_names, {}));
    }

private:
    const table::TableSink& m_sink;
    QStringList m_texts;
    QStringList m_names;
};

} // namespace

void ComposedItems::read(const table::TableSink& sink)
{
    BlockRows rows(d->composer, d->format.header, d->encoding, sink);
    d->reader.read(delimiterByte(d->format.delimiter), rows, table::csv::Rules::Strict);
    // Blocks flushed at a pause are already with the sink when this throws; only the remainder is
    // held back until the checks pass.
    if (rows.failed() > 0 || rows.count() != d->count || d->reader.fieldEncoding() != d->encoding)
        throw TableError(QStringLiteral("Cannot read \"%1\": it changed while it was read")
                             .arg(d->reader.path()));
    rows.flush();
}

QList<PreviewItem> composePreview(const QList<QStringList>& rows, bool header,
                                  const Composer& composer)
{
    QList<PreviewItem> items;
    // Index 1 is row 2 of the file, so the first item under a header is numbered 2. Skipped blank
    // rows still use up their number.
    for (qsizetype r = header ? 1 : 0; r < rows.size(); ++r) {
        const QStringList& cells = rows[r];
        if (std::all_of(cells.begin(), cells.end(), [](const QString& c) { return c.isEmpty(); }))
            continue;
        PreviewItem item;
        item.row = r + 1;
        if (composer.skipsEmptyText() && cells.value(composer.textColumn()).isEmpty())
            item.problem = QStringLiteral("no text: the row gives no item");
        else
            item.problem = composer.compose(cells, item.row, item.text, item.name);
        items.append(item);
    }
    return items;
}

} // namespace compose
