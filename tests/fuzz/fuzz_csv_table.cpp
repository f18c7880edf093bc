// The table reader. Any bytes as a table file (.csv, .tsv or .txt), some with a long run of
// one byte: the preview, the whole-file reading and the block-by-block reading never crash
// or hang, and the two readings agree, item for item or in their refusal. And a round trip:
// cells of any text (no NUL), each written in quotes with its quotes doubled, in UTF-8 or
// UTF-16, with any line ends, read back as the same cells: the preview's rows, and the items
// of the columns chosen.
#include "FuzzSupport.h"

#include "table/TextFileImport.h"
#include "table/TableFile.h"

#include <QFile>
#include <QStringEncoder>

#include <optional>

namespace {

QString writeTable(const QByteArray& bytes, const char* suffix)
{
    const QString path = fuzzFolder().path() + QStringLiteral("/table.") + QLatin1String(suffix);
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                   file.write(bytes) == bytes.size(),
               "cannot write the table file");
    return path;
}

table::TableFormat formatFrom(FuzzBytes& in)
{
    const std::uint8_t choice = in.byte();
    const table::Delimiter delimiters[] = {table::Delimiter::Comma, table::Delimiter::Semicolon,
                                           table::Delimiter::Tab};
    return table::TableFormat{delimiters[choice % 3], (choice & 4) != 0};
}

// Items a reading gave, or the message it refused the table with.
struct Reading
{
    QStringList texts;
    QStringList names;
    std::optional<QString> refusal;
};

Reading readWhole(const QString& path, const table::TableFormat& format, int text, int name)
{
    Reading reading;
    try {
        const table::TableContent content = table::readTableItems(path, format, text, name);
        reading.texts = content.texts;
        reading.names = content.names;
    } catch (const table::TableError& error) {
        reading.refusal = error.message();
    }
    return reading;
}

Reading readBlocks(const QString& path, const table::TableFormat& format, int text, int name)
{
    Reading reading;
    try {
        table::TableItems items(path, format, text, name);
        items.read([&reading, name](QStringList&& texts, QStringList&& names) {
            FUZZ_CHECK(texts.size() == names.size(), "a block of texts without its names");
            reading.texts.append(texts);
            if (name >= 0)
                reading.names.append(names);
        });
        FUZZ_CHECK(items.count() == reading.texts.size(), "TableItems counted %lld, handed %lld",
                   (long long)items.count(), (long long)reading.texts.size());
    } catch (const table::TableError& error) {
        reading.refusal = error.message();
    }
    return reading;
}

// The rest of the input, with a long run of one byte put in when the next byte asks for it
// (one input in eight): about a read block (64 bytes here), the stretch the reader hands to
// libcsv at a time, so that rows are cut where a stretch ends; or more fields than a row
// may have.
QByteArray stretched(FuzzBytes& in)
{
    const std::uint8_t stretch = in.byte();
    const unsigned position = in.byte();
    QByteArray bytes = in.rest();
    if ((stretch & 7) == 7) {
        const char runByte = ",;\t\"\nx\r\xC3"[stretch >> 3 & 7];
        const qsizetype run =
            stretch & 0x40 ? 10001 : items::readBlockSize() - 8 + bytes.size() % 16;
        bytes.insert(bytes.size() * qsizetype(position) / 256, QByteArray(run, runByte));
    }
    return bytes;
}

void anyBytes(FuzzBytes& in)
{
    const char* const suffixes[] = {"csv", "tsv", "txt"};
    const char* suffix = suffixes[in.below(3)];
    const table::TableFormat format = formatFrom(in);
    const int text = int(in.below(4));
    const int name = int(in.below(5)) - 1;
    const QString path = writeTable(stretched(in), suffix);

    try {
        const table::TablePreview preview = table::previewTable(path);
        for (const QStringList& row : preview.rows)
            FUZZ_CHECK(row.size() == preview.columns, "a preview row of %lld cells, not %d",
                       (long long)row.size(), preview.columns);
    } catch (const table::TableError&) {
    }
    const Reading whole = readWhole(path, format, text, name);
    const Reading blocks = readBlocks(path, format, text, name);
    FUZZ_CHECK(whole.refusal.has_value() == blocks.refusal.has_value(),
               "one reading refused the table, the other did not: %s",
               qPrintable(whole.refusal.value_or(blocks.refusal.value_or(QString()))));
    if (whole.refusal)
        return;
    FUZZ_CHECK(whole.texts == blocks.texts && whole.names == blocks.names,
               "the two readings gave other items");
    for (const QString& item : whole.texts)
        FUZZ_CHECK(!item.isEmpty(), "an empty item");
}

// A cell's text: any character but NUL (a lone surrogate becomes U+FFFD, which a UTF
// encoding can carry).
QString cellFrom(FuzzBytes& in)
{
    QString cell = in.units(u'\u2029');
    for (QChar& c : cell)
        if (c.isSurrogate() || c.isNull())
            c = QChar::ReplacementCharacter;
    return cell;
}

void roundTrip(FuzzBytes& in)
{
    const table::TableFormat format = formatFrom(in);
    const std::uint8_t layout = in.byte();
    const int columns = 1 + int(layout % 4);
    const int encoding = layout >> 2 & 3; // UTF-8, UTF-8 with a mark, UTF-16LE, UTF-16BE
    const int text = int(in.below(unsigned(columns)));
    const int name = int(in.below(unsigned(columns + 1))) - 1;

    QList<QStringList> rows;
    QString file;
    const QChar delimiter = table::delimiterCharacter(format.delimiter);
    while (!in.empty() && rows.size() < 40) {
        const std::uint8_t ends = in.byte();
        QStringList row;
        for (int c = 0; c < columns; ++c) {
            const QString cell = cellFrom(in);
            if (c > 0)
                file += delimiter;
            file += u'"' + QString(cell).replace(u'"', QStringLiteral("\"\"")) + u'"';
            row.append(cell);
        }
        rows.append(row);
        // The last row needs no line end.
        const char* const lineEnds[] = {"\r\n", "\n", "\r", "\r\n"};
        if (!in.empty() || (ends & 4))
            file += QLatin1String(lineEnds[ends % 4]);
    }
    if (rows.isEmpty())
        return;

    QByteArray bytes;
    if (encoding == 2 || encoding == 3) {
        const auto order = encoding == 2 ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        QStringEncoder encoder(order, QStringConverter::Flag::WriteBom);
        bytes = encoder.encode(file);
    } else {
        bytes = (encoding == 1 ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + file.toUtf8();
    }
    const QString path = writeTable(bytes, "csv");

    const table::TablePreview preview = table::previewTable(path, format, 100);
    FUZZ_CHECK(preview.rows == rows, "the preview's rows are not the cells written");

    QStringList texts;
    QStringList names;
    for (qsizetype r = format.header ? 1 : 0; r < rows.size(); ++r) {
        if (rows[r][text].isEmpty())
            continue;
        texts.append(rows[r][text]);
        if (name >= 0)
            names.append(rows[r][name]);
    }
    const Reading whole = readWhole(path, format, text, name);
    FUZZ_CHECK(!whole.refusal, "a table of quoted cells was refused: %s",
               qPrintable(*whole.refusal));
    FUZZ_CHECK(whole.texts == texts && whole.names == names,
               "the items read are not the cells written");
    const Reading blocks = readBlocks(path, format, text, name);
    FUZZ_CHECK(!blocks.refusal && blocks.texts == texts && blocks.names == names,
               "the items read block by block are not the cells written");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    startFuzzTarget(argc, argv);
    FUZZ_CHECK(fuzzFolder().isValid(), "no temporary folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzBytes in(data, size);
    if (in.byte() & 1)
        roundTrip(in);
    else
        anyBytes(in);
    return 0;
}
