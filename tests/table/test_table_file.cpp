// Table files: RFC 4180 reading, encodings, layout detection on files as
// spreadsheets write them, the items of a table, faults that refuse a whole
// table, and column names.
#include "table/TableFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <iterator>
#include <memory>
#include <stdexcept>

using table::Delimiter;
using table::TableError;
using table::TableFormat;
using table::TableItems;

using Rows = QList<QStringList>;

// The data functions below put these types in columns; addColumn and QFETCH carry them through
// Qt's meta-type system.
Q_DECLARE_METATYPE(table::Delimiter)
Q_DECLARE_METATYPE(table::TableFormat)

namespace {

// The encoder writes no byte-order mark unless asked to, so the mark is put in front by hand.
// U+00FC in little endian becomes FF FE FC 00. Any order other than Utf16LE gets the big-endian
// mark, so pass only the two explicit UTF-16 orders.
QByteArray utf16(QStringConverter::Encoding order, const QString& text)
{
    QStringEncoder encoder(order);
    const QByteArray mark = order == QStringConverter::Utf16LE ? "\xFF\xFE" : "\xFE\xFF";
    return mark + QByteArray(encoder.encode(text));
}

// All items of a table, with the blocks they came in.
struct ReadItems
{
    QStringList texts;
    // Runs parallel to texts. When no name column is read, the entries are empty strings, not
    // missing ones.
    QStringList names;
    // The number of calls the sink got, which lets blocksInRowOrder prove that a table really
    // arrived in parts.
    int blocks = 0;
};

// Appends blocks as they arrive, so the result shows the order of delivery. A failing check inside
// the sink returns from the sink alone: the test is marked failed, that block is left out, and the
// read goes on.
ReadItems readAll(TableItems& table)
{
    ReadItems items;
    table.read([&items](QStringList&& texts, QStringList&& names) {
        QCOMPARE(names.size(), texts.size());
        QVERIFY(!texts.isEmpty());
        items.texts += texts;
        items.names += names;
        ++items.blocks;
    });
    return items;
}

// A row of n fields "x".
QByteArray fieldsRow(int n)
{
    QByteArray row;
    // Three fields make "x,x,x\n": n letters, n - 1 commas and the line end are 2n bytes.
    // Reserving them up front keeps the row of a million fields from growing its buffer again and
    // again.
    row.reserve(2 * n + 1);
    for (int i = 0; i < n; ++i)
        row += i == 0 ? "x" : ",x";
    return row + '\n';
}

// A table of rows of three cells made up of letters, spaces, delimiters,
// quotes, line breaks and characters of two to four UTF-8 bytes; cells are
// quoted when they must be and now and then when they need not. Rows end in
// CR LF, LF or CR, with empty lines here and there. rows receives the cells.
QString randomTable(int rowCount, QChar delimiter, Rows& rows)
{
    // The seed is fixed, so each run builds the same table and a row reported as different can be
    // found again.
    QRandomGenerator random(4180);
    // Pieces of cells: letters, digits, space, tab, the three delimiters, a
    // quote, line breaks, and characters of two, three and four UTF-8 bytes.
    const QString pieces[] = {
        "a",  "B",    "7",  " ",  "\t",         ",",          ";",
        "\"", "\r\n", "\n", "\r", u"\u00E9"_qs, u"\u20AC"_qs, u"\U0001F600"_qs,
        "xyz"};
    const QStringList ends{"\r\n", "\n", "\r"};
    QString text;
    for (int r = 0; r < rowCount; ++r) {
        QStringList cells;
        for (int c = 0; c < 3; ++c) {
            QString cell;
            // bounded() leaves out its upper end: the first cell gets 0 to 29 pieces, the others 0
            // to 5. An empty first cell is therefore possible, which gives generatedTable rows
            // that yield no item.
            const int length = random.bounded(c == 0 ? 30 : 6);
            for (int i = 0; i < length; ++i)
                cell += pieces[random.bounded(int(std::size(pieces)))];
            cells.append(cell);
            // Only the delimiter in use forces quotes. In a table with semicolons a comma may
            // stand in a bare cell, and a reader that split there would return too many cells.
            const bool mustQuote = cell.contains(delimiter) || cell.contains(u'"') ||
                                   cell.contains(u'\r') || cell.contains(u'\n');
            if (c > 0)
                text += delimiter;
            // One cell in four that needs no quotes gets them anyway, so quoted and bare cells mix
            // within a row. Inner quotes are doubled on a copy: a"b is written as "a""b", while
            // cells keeps a"b as the expected value.
            if (mustQuote || random.bounded(4) == 0)
                text += u'"' + QString(cell).replace(u'"', QStringLiteral("\"\"")) + u'"';
            else
                text += cell;
        }
        rows.append(cells);
        // The row end is drawn anew for each row, so a reader cannot settle on one kind of line
        // end from the first row.
        text += ends[random.bounded(int(ends.size()))];
        // About one row in fifty is followed by an extra LF. After LF or CR LF that makes an empty
        // line; after a lone CR the two join into one CR LF. Neither adds a row, so rows stays
        // correct in both cases.
        if (random.bounded(50) == 0)
            text += QStringLiteral("\n");
    }
    return text;
}

} // namespace

// Qt Test pairs each slot with the _data slot of the same name and runs it once for each row added
// there. The tests share no table or file: what one writes lies in a folder that init() replaces
// before the next.
class TestTableFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void rfc4180_data();
    void rfc4180();
    void skippedRows_data();
    void skippedRows();
    void longTextsKeptByTheirStart_data();
    void longTextsKeptByTheirStart();
    void generatedTable_data();
    void generatedTable();
    void spreadsheetFiles_data();
    void spreadsheetFiles();
    void previewRowsAndFormat();
    void previewEncodingIsTheWholeFiles();
    void faultsRefuseTheWholeTable_data();
    void faultsRefuseTheWholeTable();
    void previewRefusesBinaryFiles();
    void widestRowAllowed();
    void nameColumn();
    void lateWindows1252ByteReadsWholeTableAgain();
    void blocksInRowOrder_data();
    void blocksInRowOrder();
    void changedFileIsRefused();
    void failingSinkStopsTheRead_data();
    void failingSinkStopsTheRead();
    void resolveColumn_data();
    void resolveColumn();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);

    // Held by pointer so that init() can replace it. Destroying a QTemporaryDir removes its folder
    // with the files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before each test function and before each data row of one, so a fixed name such as
// table.csv never meets a file of an earlier row.
void TestTableFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Returns the full path. The file is closed, and so flushed, when the QFile goes out of scope,
// before the caller can open the path. A failed write ends the program, because a check on a
// partial file would mean nothing.
QString TestTableFile::writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(m_dir->filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return file.fileName();
}

void TestTableFile::rfc4180_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Delimiter>("delimiter");
    QTest::addColumn<Rows>("rows");

    const Delimiter comma = Delimiter::Comma;
    QTest::newRow("CR LF rows") << QByteArray("a,b,c\r\nd,e,f\r\n") << comma
                                << Rows{{"a", "b", "c"}, {"d", "e", "f"}};
    QTest::newRow("LF rows, last without end")
        << QByteArray("a,b\nc,d") << comma << Rows{{"a", "b"}, {"c", "d"}};
    // A CR with no LF behind it is a line end of its own, so "a\rb\r" is two rows and not one cell
    // with a CR in it.
    QTest::newRow("lone CR ends a row") << QByteArray("a\rb\r") << comma << Rows{{"a"}, {"b"}};
    QTest::newRow("quoted fields")
        << QByteArray("\"a\",\"b c\"\r\n") << comma << Rows{{"a", "b c"}};
    // In the second row the outer pair of quotes holds one doubled quote, so four quotes read as a
    // single one. That row has one field; its second cell is filled in to match the width of the
    // first row.
    QTest::newRow("doubled quotes") << QByteArray("\"say \"\"hi\"\"\",x\n\"\"\"\"\n") << comma
                                    << Rows{{"say \"hi\"", "x"}, {"\"", ""}};
    QTest::newRow("delimiter inside quotes")
        << QByteArray("\"a,b\",c\n") << comma << Rows{{"a,b", "c"}};
    QTest::newRow("line breaks inside quotes")
        << QByteArray("\"line 1\r\nline 2\",x\r\n\"3\n4\",y\r\nz,w\r\n") << comma
        << Rows{{"line 1\r\nline 2", "x"}, {"3\n4", "y"}, {"z", "w"}};
    // A line of two commas is a row of three empty cells and is kept, while a line with nothing on
    // it is skipped (see below). "a," has two fields, the second empty, and is padded with a
    // third.
    QTest::newRow("empty fields") << QByteArray("a,,c\n,,\n\"\",b\na,\n") << comma
                                  << Rows{{"a", "", "c"},
                                          {"", "", ""},
                                          {"", "b", ""},
                                          {"a", "", ""}};
    // Spaces are kept both outside and inside quotes. A reader that trimmed cells would change the
    // text that goes into a code.
    QTest::newRow("spaces belong to the field")
        << QByteArray(" a , b \n\" c \",d\n") << comma << Rows{{" a ", " b "}, {" c ", "d"}};
    // Short rows are padded to the width of the preview, here three: "d" becomes d and two empty
    // cells. Padding is for display; an item read from a missing column is refused, as
    // faultsRefuseTheWholeTable shows.
    QTest::newRow("ragged row reads as empty")
        << QByteArray("a,b,c\nd\ne,f\n") << comma
        << Rows{{"a", "b", "c"}, {"d", "", ""}, {"e", "f", ""}};
    // Broken up, the input is an empty CR LF line, a, an empty LF line, an empty CR LF line, an
    // empty CR line, b and an empty LF line. Two rows remain.
    QTest::newRow("empty lines are skipped")
        << QByteArray("\r\na\n\n\r\n\rb\n\n") << comma << Rows{{"a"}, {"b"}};
    // The comma in b,c needs no quotes here, since only the delimiter of the format splits a row.
    QTest::newRow("semicolons") << QByteArray("a;b,c;\"d;e\"\n") << Delimiter::Semicolon
                                << Rows{{"a", "b,c", "d;e"}};
    // The leading tab of the second row gives an empty first cell, so x stays in the second
    // column. Taking the tab for white space would move it to the first.
    QTest::newRow("tabs") << QByteArray("a\tb c\t\"d\te\"\n\tx\n") << Delimiter::Tab
                          << Rows{{"a", "b c", "d\te"}, {"", "x", ""}};
    // The mark has to go before the first cell is parsed. Left in place, it would stand before the
    // opening quote, and the quote would then be inside an unquoted field.
    QTest::newRow("UTF-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF\"a\",b\n") << comma << Rows{{"a", "b"}};
    QTest::newRow("UTF-8") << QByteArray("\xC3\xA9t\xC3\xA9,\xE2\x82\xAC\n") << comma
                           << Rows{{u"\u00E9t\u00E9"_qs, u"\u20AC"_qs}};
    // The byte E9 followed by a t is no valid UTF-8, so the bytes are read one by one as
    // Windows-1252, where E9 is é and 80 is the euro sign.
    QTest::newRow("Windows-1252") << QByteArray("\xE9t\xE9,\x80\n") << comma
                                  << Rows{{u"\u00E9t\u00E9"_qs, u"\u20AC"_qs}};
    // C3 A9 alone would be é in UTF-8. The lone E9 in the second row changes the whole file to
    // Windows-1252, so the first row becomes the two characters U+00C3 and U+00A9.
    QTest::newRow("UTF-8 rows then one invalid byte: all Windows-1252")
        << QByteArray("\xC3\xA9\n\xE9\n") << comma << Rows{{u"\u00C3\u00A9"_qs}, {u"\u00E9"_qs}};
    // The literal is split before the b, because b is a hexadecimal digit and would otherwise be
    // taken into the escape \xBF.
    QTest::newRow("a mark after the start is a character") << QByteArray("a\n\xEF\xBB\xBF"
                                                                         "b\n")
                                                           << comma << Rows{{"a"}, {u"\uFEFFb"_qs}};
    // One text covers a delimiter, a doubled quote and a line break inside quotes, and a character
    // that takes a surrogate pair in UTF-16. The same text is used in both byte orders, so the
    // expected rows are the same.
    const QString text16 = u"\"x,\u00FC\"\"\",\U0001F600\r\n\"2\r\n3\",b\r\n"_qs;
    QTest::newRow("UTF-16 LE with mark")
        << utf16(QStringConverter::Utf16LE, text16) << comma
        << Rows{{u"x,\u00FC\""_qs, u"\U0001F600"_qs}, {"2\r\n3", "b"}};
    QTest::newRow("UTF-16 BE with mark")
        << utf16(QStringConverter::Utf16BE, text16) << comma
        << Rows{{u"x,\u00FC\""_qs, u"\U0001F600"_qs}, {"2\r\n3", "b"}};
    // A surrogate without its pair is no character: U+FFFD, as for other bad bytes.
    QTest::newRow("UTF-16 LE, lone surrogates")
        << QByteArray("\xFF\xFE" "a\0\x00\xD8" "b\0,\0\x00\xDC\n\0\x3D\xD8", 16) << comma
        << Rows{{u"a\uFFFDb"_qs, u"\uFFFD"_qs}, {u"\uFFFD"_qs, ""}};
    // No bytes means no rows and no columns; it is not an error.
    QTest::newRow("empty file") << QByteArray() << comma << Rows{};
}

// The rows as previewTable reads them with the delimiter given, and the items
// of the first column: every row whose first cell is not empty, in order.
void TestTableFile::rfc4180()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Delimiter, delimiter);
    QFETCH(Rows, rows);
    const QString path = writeFile(QStringLiteral("table.csv"), bytes);
    // Without a header the first row counts as an item too, so the items can be worked out from
    // rows directly.
    const TableFormat format{delimiter, false};

    const table::TablePreview preview = table::previewTable(path, format, 100);
    QCOMPARE(preview.format.delimiter, delimiter);
    QCOMPARE(preview.format.header, false);
    QCOMPARE(preview.rows, rows);
    // rows.first() must not be called on an empty list, which the empty file gives.
    QCOMPARE(preview.columns, rows.isEmpty() ? 0 : int(rows.first().size()));

    // An item needs a text: for "a,,c", ",,", "\"\",b" and "a," the expected items are a and a,
    // since the middle two rows begin with an empty cell.
    QStringList expected;
    for (const QStringList& row : rows)
        if (!row.first().isEmpty())
            expected.append(row.first());
    TableItems items(path, format, 0, -1);
    // The count is known before anything is read, because making the TableItems already goes
    // through the file.
    QCOMPARE(items.count(), expected.size());
    const ReadItems read = readAll(items);
    QCOMPARE(read.texts, expected);
    // With name column -1 the sink still gets one empty name per text, whereas readTableItems
    // below leaves names empty altogether. Callers must not index the latter without checking.
    QCOMPARE(read.names, QStringList(expected.size(), QString()));

    const table::TableContent whole = table::readTableItems(path, format, 0, -1);
    QCOMPARE(whole.texts, expected);
    QVERIFY(whole.names.isEmpty());
}

void TestTableFile::skippedRows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("withoutText");
    QTest::addColumn<int>("blank");

    // The row ",b" has a name but an empty text cell, so it counts as without text and not as
    // blank.
    QTest::newRow("a row without text")
        << QByteArray("text,name\nA,a\n,b\nC,c\n") << true << QStringList{"A", "C"} << 1 << 0;
    // The header is set aside before rows are judged, so its empty first cell adds to neither
    // count.
    QTest::newRow("a header without text is no skipped row")
        << QByteArray(",name\nA,a\n") << true << QStringList{"A"} << 0 << 0;
    // Four blank rows: the empty line after A, the row ",," whose cells are all empty, and the two
    // bare CR LF lines after B. A row of nothing but delimiters is thus counted as blank, not as a
    // row without text.
    QTest::newRow("empty lines and rows of delimiters")
        << QByteArray("A\n\n,,\nB\r\n\r\n\r\nC") << false << QStringList{"A", "B", "C"} << 0
        << 4;
    // The empty line lies inside the quoted cell and belongs to its text. Only ",y" is skipped,
    // for its missing text.
    QTest::newRow("line breaks inside quotes are no empty rows")
        << QByteArray("\"a\n\nb\",x\n,y\nC,z\n") << false << QStringList{"a\n\nb", "C"} << 1
        << 0;
    // The E9 in the first row rules out UTF-8. Both counts stay at 1, so nothing counted in an
    // abandoned pass may be carried over into the second.
    QTest::newRow("Windows-1252, read twice")
        << QByteArray("caf\xE9\n,x\n\nend\n") << false << QStringList{u"caf\u00E9"_qs, "end"}
        << 1 << 1;
}

// The rows that gave no item are counted, by why they gave none.
void TestTableFile::skippedRows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, header);
    QFETCH(QStringList, texts);
    QFETCH(int, withoutText);
    QFETCH(int, blank);
    const QString path = writeFile(QStringLiteral("table.csv"), bytes);
    const table::TableContent read =
        table::readTableItems(path, TableFormat{Delimiter::Comma, header}, 0, -1);
    QCOMPARE(read.texts, texts);
    QCOMPARE(read.rowsWithoutText, qsizetype(withoutText));
    QCOMPARE(read.blankRows, qsizetype(blank));
}

void TestTableFile::generatedTable_data()
{
    QTest::addColumn<QStringConverter::Encoding>("encoding");
    QTest::addColumn<Delimiter>("delimiter");
    QTest::newRow("UTF-8, commas") << QStringConverter::Utf8 << Delimiter::Comma;
    QTest::newRow("UTF-8, tabs") << QStringConverter::Utf8 << Delimiter::Tab;
    // UTF-16 takes at least two bytes for each character, so the cuts fall at other places than in
    // the UTF-8 rows, also between the halves of a surrogate pair.
    QTest::newRow("UTF-16 LE, semicolons") << QStringConverter::Utf16LE << Delimiter::Semicolon;
}

// Several megabytes, so that rows, cells and characters are cut by the ends
// of what is read and parsed at a time, and rows with and without quotes mix.
void TestTableFile::generatedTable()
{
    QFETCH(QStringConverter::Encoding, encoding);
    QFETCH(Delimiter, delimiter);
    Rows rows;
    // randomTable must be given the delimiter the file is read with, since it decides from it
    // which cells need quotes.
    const QString text = randomTable(90000, table::delimiterCharacter(delimiter), rows);
    const QByteArray bytes =
        encoding == QStringConverter::Utf8 ? text.toUtf8() : utf16(QStringConverter::Utf16LE, text);
    // Guards the premise of the test: below 3 MiB (3,145,728 bytes) the table might no longer be
    // long enough to be cut in many places.
    QVERIFY(bytes.size() > 3 * (1 << 20));
    const QString path = writeFile(QStringLiteral("generated.csv"), bytes);
    const TableFormat format{delimiter, false};

    // The limit is the full number of rows, so the preview path has to parse the whole file and
    // not just its start.
    const table::TablePreview preview = table::previewTable(path, format, int(rows.size()));
    QCOMPARE(preview.rows.size(), rows.size());
    // Rows are compared one at a time so that a failure names the first row that differs, counted
    // from 1, instead of only saying that two long lists are unequal.
    for (qsizetype r = 0; r < rows.size(); ++r)
        QVERIFY2(preview.rows[r] == rows[r],
                 qPrintable(QStringLiteral("row %1 differs").arg(r + 1)));

    QStringList texts;
    QStringList names;
    for (const QStringList& row : std::as_const(rows)) {
        // A row whose first cell is empty loses its name along with its text; keeping the name
        // would shift all later names against their texts.
        if (!row[0].isEmpty()) {
            texts.append(row[0]);
            names.append(row[2]);
        }
    }
    TableItems items(path, format, 0, 2);
    QCOMPARE(items.count(), texts.size());
    const ReadItems read = readAll(items);
    QVERIFY(read.texts == texts);
    QVERIFY(read.names == names);

    // The two ways of reading must agree: TableItems hands the items over in blocks after a first
    // pass, readTableItems returns them at once.
    const table::TableContent whole = table::readTableItems(path, format, 0, 2);
    QVERIFY(whole.texts == texts);
    QVERIFY(whole.names == names);
}

void TestTableFile::spreadsheetFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Delimiter>("delimiter");
    QTest::addColumn<bool>("header");
    // The columns are not part of the detection. Each row states which ones to read, and the
    // detected delimiter and header are checked separately.
    QTest::addColumn<int>("textColumn");
    QTest::addColumn<int>("nameColumn");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("emptyTexts");

    // The prices put a comma in each data row, yet semicolons separate the fields. The Zucker row
    // has an empty link, so it shows in the preview but gives no item, hence the 1 at the end.
    QTest::newRow("semicolons, UTF-8 mark, CR LF, decimal commas")
        << "Artikel.csv"
        << QByteArray("\xEF\xBB\xBF"
                      "Artikel;Preis;Link\r\n"
                      "Kaffee;3,50;https://example.com/p/1\r\n"
                      "Tee;2,10;https://example.com/p/2\r\n"
                      "\"Kakao, hei\xC3\x9F\";\"4,20\";https://example.com/p/3\r\n"
                      "Zucker;0,99;\r\n")
        << Delimiter::Semicolon << true << 2 << 0
        << QStringList{"https://example.com/p/1", "https://example.com/p/2",
                       "https://example.com/p/3"}
        << QStringList{"Kaffee", "Tee", u"Kakao, hei\u00DF"_qs} << 1;
    QTest::newRow("tabs, codes under names")
        << "labels.tsv"
        << QByteArray("Serial\tLabel\nSN-0001\tBox 1\nSN-0002\tBox 2\nSN-0003\tBox 3\n")
        << Delimiter::Tab << true << 0 << 1 << QStringList{"SN-0001", "SN-0002", "SN-0003"}
        << QStringList{"Box 1", "Box 2", "Box 3"} << 0;
    QTest::newRow("commas, quoted commas and line breaks")
        << "cards.csv"
        << QByteArray("text,name\r\n"
                      "\"Hello, world\",hello\r\n"
                      "\"Line one\r\nLine two\",two-lines\r\n"
                      "\"Say \"\"cheese\"\"\",cheese\r\n")
        << Delimiter::Comma << true << 0 << 1
        << QStringList{"Hello, world", "Line one\r\nLine two", "Say \"cheese\""}
        << QStringList{"hello", "two-lines", "cheese"} << 0;
    // The preview has four rows: the header, two items and A-102, whose description is empty. The
    // comma in the first description and the line break in the second must not split anything.
    QTest::newRow("UTF-16 LE with mark, tabs, text export")
        << "export.txt"
        << utf16(QStringConverter::Utf16LE,
                 u"Code\tBeschreibung\r\nA-100\tGr\u00F6\u00DFe L, blau\r\n"
                 u"A-101\t\"Gr\u00F6\u00DFe M\r\nrot\"\r\nA-102\t\r\n"_qs)
        << Delimiter::Tab << true << 1 << 0
        << QStringList{u"Gr\u00F6\u00DFe L, blau"_qs, u"Gr\u00F6\u00DFe M\r\nrot"_qs}
        << QStringList{"A-100", "A-101"} << 1;
    // The first row already holds a link, so it is data. Taking it for a header would silently
    // lose the first code.
    QTest::newRow("links without a header")
        << "links.csv"
        << QByteArray("https://example.com/a?x=1,a\r\nhttps://example.com/b?x=2,b\r\n")
        << Delimiter::Comma << false << 0 << 1
        << QStringList{"https://example.com/a?x=1", "https://example.com/b?x=2"}
        << QStringList{"a", "b"} << 0;
    // With no delimiter in the file the layout falls back to comma, which leaves each line whole
    // as a single field.
    QTest::newRow("one column of links, no delimiter")
        << "links.txt" << QByteArray("https://example.com/a\nhttps://example.com/b\n")
        << Delimiter::Comma << false << 0 << -1
        << QStringList{"https://example.com/a", "https://example.com/b"} << QStringList{"", ""}
        << 0;
    QTest::newRow("names and addresses without a header")
        << "people.csv" << QByteArray("Alice,alice@example.com\nBob,bob@example.com\n")
        << Delimiter::Comma << false << 1 << 0
        << QStringList{"alice@example.com", "bob@example.com"} << QStringList{"Alice", "Bob"} << 0;
    // The only comma is in the first row, while each row has a semicolon. Splitting at commas
    // would give rows of two, one and one fields.
    QTest::newRow("numbered rows without a header")
        << "numbered.csv" << QByteArray("1;Eins, zwei\n2;Drei\n3;Vier\n") << Delimiter::Semicolon
        << false << 1 << 0 << QStringList{"Eins, zwei", "Drei", "Vier"}
        << QStringList{"1", "2", "3"} << 0;
    QTest::newRow("words in one column")
        << "words.txt" << QByteArray("Apple\r\nBanana\r\nCherry\r\n") << Delimiter::Comma << false
        << 0 << -1 << QStringList{"Apple", "Banana", "Cherry"} << QStringList{"", "", ""} << 0;
    // The file name does not decide: the tab is found although the name ends in .csv and each link
    // has a comma in it.
    QTest::newRow("a tab file named .csv, commas in its texts")
        << "tabs.csv"
        << QByteArray("id\turl\n7\thttps://example.com/?a=1,2\n8\thttps://example.com/?a=3,4\n")
        << Delimiter::Tab << true << 1 << 0
        << QStringList{"https://example.com/?a=1,2", "https://example.com/?a=3,4"}
        << QStringList{"7", "8"} << 0;
    // Each row splits evenly either way: at the tab into two fields, at the commas into three.
    // Field counts alone cannot decide, so this row fixes which delimiter is preferred for a .tsv
    // file.
    QTest::newRow("commas in every text of a tab .tsv: tab wins the tie")
        << "tie.tsv" << QByteArray("one, two\tthree, four\nfive, six\tseven, eight\n")
        << Delimiter::Tab << false << 1 << -1 << QStringList{"three, four", "seven, eight"}
        << QStringList{"", ""} << 0;
}

// Detection on files as spreadsheets and people write them, then the items
// read with the detected layout.
void TestTableFile::spreadsheetFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(Delimiter, delimiter);
    QFETCH(bool, header);
    QFETCH(int, textColumn);
    QFETCH(int, nameColumn);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, names);
    QFETCH(int, emptyTexts);
    const QString path = writeFile(name, bytes);

    // No format is given, so the preview must be read with the detected one; that is why detected
    // and format are compared with the same values.
    const table::TablePreview preview = table::previewTable(path);
    QCOMPARE(preview.detected.delimiter, delimiter);
    QCOMPARE(preview.detected.header, header);
    QCOMPARE(preview.format.delimiter, delimiter);
    QCOMPARE(preview.format.header, header);
    // Rows with an empty text cell are rows of the preview, not items.
    QCOMPARE(preview.rows.size(), texts.size() + (header ? 1 : 0) + emptyTexts);

    TableItems items(path, preview.detected, textColumn, nameColumn);
    QCOMPARE(items.count(), texts.size());
    const ReadItems read = readAll(items);
    QCOMPARE(read.texts, texts);
    QCOMPARE(read.names, names);

    const table::TableContent whole =
        table::readTableItems(path, preview.detected, textColumn, nameColumn);
    QCOMPARE(whole.texts, texts);
    // readTableItems returns no names at all without a name column, so the list of empty strings
    // expected from the sink does not apply here.
    QCOMPARE(whole.names, nameColumn < 0 ? QStringList() : names);
}

void TestTableFile::previewRowsAndFormat()
{
    QByteArray bytes = "name;price\n";
    // Each line is like "item 4;4,50": one semicolon and one decimal comma. Both delimiters are
    // plausible there, and only the header line, which has no comma, tells them apart.
    for (int i = 1; i <= 30; ++i)
        bytes += "item " + QByteArray::number(i) + ";" + QByteArray::number(i) + ",50\n";
    bytes += "last;1;2;3\n"; // wider than all before it, beyond the preview
    const QString path = writeFile(QStringLiteral("prices.txt"), bytes);

    // The limit counts the header row as well, so 5 gives the header and items 1 to 4.
    const table::TablePreview detected = table::previewTable(path, std::nullopt, 5);
    QCOMPARE(detected.detected.delimiter, Delimiter::Semicolon);
    QVERIFY(detected.detected.header);
    QCOMPARE(detected.rows.size(), 5);
    QCOMPARE(detected.rows[0], (QStringList{"name", "price"}));
    QCOMPARE(detected.rows[4], (QStringList{"item 4", "4,50"}));
    // The width comes from the previewed rows alone. The last line of the file has four fields,
    // but it lies beyond the limit and must not widen the preview.
    QCOMPARE(detected.columns, 2);

    // The format given is the one read with; the detected one is still told.
    const table::TablePreview asCommas =
        table::previewTable(path, TableFormat{Delimiter::Comma, false}, 3);
    QCOMPARE(asCommas.detected.delimiter, Delimiter::Semicolon);
    QVERIFY(asCommas.detected.header);
    QCOMPARE(asCommas.format.delimiter, Delimiter::Comma);
    QVERIFY(!asCommas.format.header);
    // Split at commas, the header line is a single field and gets an empty second one, since the
    // rows after it have two: "item 1;1,50" becomes "item 1;1" and "50".
    QCOMPARE(asCommas.rows, (Rows{{"name;price", ""}, {"item 1;1", "50"}, {"item 2;2", "50"}}));
    QCOMPARE(asCommas.columns, 2);

    // A limit of 0 is allowed and gives no rows; it does not mean without limit.
    QCOMPARE(table::previewTable(path, std::nullopt, 0).rows, Rows{});
}

// A file without a byte-order mark is UTF-8 only when all of it is, so a
// preview of its first rows reads them as the whole file will be read.
void TestTableFile::previewEncodingIsTheWholeFiles()
{
    // The first line has the two bytes of é in UTF-8. The 200,000 lines after it are 8 bytes each,
    // so a byte added at the end lies some 1.6 MB behind the one row that is previewed.
    QByteArray bytes = "caf\xC3\xA9,1\n";
    for (int i = 0; i < 200000; ++i)
        bytes += "plain,2\n";
    const QString utf8 = writeFile(QStringLiteral("utf8.csv"), bytes);
    // EF opens a sequence of three bytes in UTF-8, but a v follows it, so this file is not valid
    // UTF-8. Apart from this last line it equals the first file.
    const QString cp1252 = writeFile(QStringLiteral("cp1252.csv"), bytes + "na\xEFve,3\n");
    QCOMPARE(table::previewTable(utf8, std::nullopt, 1).rows, (Rows{{u"caf\u00E9"_qs, "1"}}));
    // Only the far end of the file differs, and still the first row reads differently. Deciding
    // the encoding from the previewed part would show é here and then make codes with other text.
    QCOMPARE(table::previewTable(cp1252, std::nullopt, 1).rows,
             (Rows{{u"caf\u00C3\u00A9"_qs, "1"}}));
}

void TestTableFile::faultsRefuseTheWholeTable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TableFormat>("format");
    QTest::addColumn<int>("textColumn");
    QTest::addColumn<int>("nameColumn");
    QTest::addColumn<QString>("message");

    const TableFormat commas{Delimiter::Comma, false};
    // The length is given because a QByteArray made from a plain C string would stop at the NUL.
    // The NUL stands in the third line, hence row 3.
    QTest::newRow("NUL byte") << QByteArray("a\nb\nc\0d\ne\n", 10) << commas << 0 << -1
                              << "The file is not text: row 3 holds a NUL byte.";
    // The bytes before the first NUL hold a CR LF and a later LF, which end two rows, so the NUL
    // is reported in row 3 even for a file that has no rows in any real sense.
    QTest::newRow("binary file") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << commas << 0
                                 << -1 << "The file is not text: row 3 holds a NUL byte.";
    // In UTF-16 the letter a already has a zero byte, so the check must be on characters and not
    // on bytes. The explicit length 5 keeps the U+0000 and the line end after it.
    QTest::newRow("UTF-16 with U+0000")
        << utf16(QStringConverter::Utf16LE, QString::fromUtf16(u"a\nb\0\n", 5)) << commas << 0 << -1
        << "The file is not text: row 2 holds a NUL byte.";
    // One field past the limit. widestRowAllowed covers the other side, a row of exactly 10,000.
    QTest::newRow("10,001 fields") << QByteArray("a\n") + fieldsRow(10001) + "b\n"
                                   << commas << 0 << -1 << "Row 2 has more than 10,000 fields.";
    // Far over the limit the message is the same, as it tells the limit and not the number of
    // fields found.
    QTest::newRow("a million fields") << QByteArray("a\nb\n") + fieldsRow(1000000) << commas << 0
                                      << -1 << "Row 3 has more than 10,000 fields.";
    // The open quote takes in the rest of the file, line breaks included. The row where the quote
    // began is named, since that is where a user has to look.
    QTest::newRow("quote left open at the end")
        << QByteArray("a\n\"b,c\nd\n") << commas << 0 << -1
        << "Row 2: a quoted field is not closed before the end of the file.";
    const QString outOfPlace = QStringLiteral("Row %1: a quote is out of place. A field that "
                                              "holds quotes must be in quotes, with each quote "
                                              "in it doubled.");
    QTest::newRow("quote inside a field without quotes")
        << QByteArray("a\n5\" screen,b\n") << commas << 0 << -1 << outOfPlace.arg(2);
    // After the closing quote only a delimiter or a row end may follow; here a c does.
    QTest::newRow("text after a closing quote")
        << QByteArray("\"ab\"c,d\n") << commas << 0 << -1 << outOfPlace.arg(1);
    // The sink is never reached: the first row would be a good item, but the fault in the second
    // refuses the table as a whole. The message counts columns from 1, so index 1 appears as
    // column 2.
    QTest::newRow("name column missing")
        << QByteArray("a,x\nb\n") << commas << 0 << 1
        << "Row 2 has no column 2 (the file name column): it has only 1 field.";
    QTest::newRow("text column missing")
        << QByteArray("a,b,c\nd,e,f\ng,h\n") << commas << 2 << -1
        << "Row 3 has no column 3 (the text column): it has only 2 fields.";
    // The empty lines count as rows, while the line break inside the quoted cell does not. The
    // header is row 1, "x\r\ny" is row 3 and z is row 5, although z stands on the sixth line of
    // the text.
    QTest::newRow("rows counted as in the file")
        << QByteArray("h1;h2\r\n\r\n\"x\r\ny\";1\r\n\r\nz\r\n")
        << TableFormat{Delimiter::Semicolon, true} << 0 << 1
        << "Row 5 has no column 2 (the file name column): it has only 1 field.";
}

// Each fault throws while the table is being made, so nothing can be read
// from it; the message names the row as the file counts it.
void TestTableFile::faultsRefuseTheWholeTable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TableFormat, format);
    QFETCH(int, textColumn);
    QFETCH(int, nameColumn);
    QFETCH(QString, message);
    const QString path = writeFile(QStringLiteral("bad.csv"), bytes);
    try {
        // The constructor alone must throw. Getting past it is the failure, and the item count
        // then shows how much was accepted.
        TableItems items(path, format, textColumn, nameColumn);
        QFAIL(qPrintable(QStringLiteral("accepted, %1 items").arg(items.count())));
    } catch (const TableError& error) {
        QCOMPARE(error.message(), message);
        // The text must also reach code that catches it as a standard exception and knows only
        // what().
        QCOMPARE(QString::fromStdString(error.what()), message);
    }
    // Reading whole makes no TableItems first, so the same faults with the same messages are asked
    // of it separately.
    try {
        const table::TableContent whole =
            table::readTableItems(path, format, textColumn, nameColumn);
        QFAIL(qPrintable(QStringLiteral("read whole, %1 items").arg(whole.texts.size())));
    } catch (const TableError& error) {
        QCOMPARE(error.message(), message);
    }
}

void TestTableFile::previewRefusesBinaryFiles()
{
    const QString path =
        writeFile(QStringLiteral("image.png"), QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
    QVERIFY_THROWS_EXCEPTION(TableError, table::previewTable(path));
    // The name ends like a table's, so only the check on what lies at the path can tell that it is
    // a folder.
    const QString folder = m_dir->filePath(QStringLiteral("folder.csv"));
    QVERIFY(QDir().mkdir(folder));
    try {
        table::previewTable(folder);
        QFAIL("a folder was read");
    } catch (const TableError& error) {
        QCOMPARE(error.message(),
                 QStringLiteral("Cannot read \"%1\": it is a folder, not a file").arg(folder));
    }
    // A missing file is reported with the same exception type, so a caller needs one handler for
    // unreadable and malformed tables.
    QVERIFY_THROWS_EXCEPTION(TableError, TableItems(m_dir->filePath(QStringLiteral("missing.csv")),
                                                    TableFormat{}, 0, -1));
}

void TestTableFile::widestRowAllowed()
{
    // The last row without a line end.
    const QString path =
        writeFile(QStringLiteral("wide.csv"), fieldsRow(10000) + fieldsRow(10000).chopped(1));
    // Index 9999 is the last of 10,000 fields. Reading it shows that the widest row is accepted
    // and also kept in full, the one without a line end included.
    TableItems items(path, TableFormat{Delimiter::Comma, false}, 9999, -1);
    QCOMPARE(items.count(), 2);
    QCOMPARE(readAll(items).texts, (QStringList{"x", "x"}));
    QCOMPARE(table::previewTable(path).columns, 10000);
}

void TestTableFile::nameColumn()
{
    const QString path = writeFile(QStringLiteral("named.csv"), "text,file\n"
                                                                "one,first\n"
                                                                "two,\n"
                                                                ",lonely name\n"
                                                                "\"three\",\"th,ree\"\n");
    TableItems named(path, TableFormat{Delimiter::Comma, true}, 0, 1);
    // Of the four rows below the header, ",lonely name" has no text and gives no item.
    QCOMPARE(named.count(), 3);
    const ReadItems read = readAll(named);
    QCOMPARE(read.texts, (QStringList{"one", "two", "three"}));
    // An empty name is passed on as empty; the row "two," is still an item because it has a text.
    // The comma in "th,ree" is inside quotes.
    QCOMPARE(read.names, (QStringList{"first", "", "th,ree"}));

    // The name column may also be the text column's left neighbour, or the
    // same column; the header row is not an item either way.
    TableItems reversed(path, TableFormat{Delimiter::Comma, true}, 1, 0);
    // Now the texts are first, lonely name and th,ree. The row "two," has no text in this column
    // and drops out, and the name of lonely name is empty.
    QCOMPARE(readAll(reversed).names, (QStringList{"one", "", "three"}));
    TableItems same(path, TableFormat{Delimiter::Comma, false}, 0, 0);
    // Without a header the word text in the first row is an item, and with one column for both
    // purposes each item is named by its own text.
    QCOMPARE(readAll(same).names, (QStringList{"text", "one", "two", "three"}));
}

// A table read whole is decoded as UTF-8 while it is read; a byte that UTF-8
// does not allow, far on, makes all of it Windows-1252, items read before
// included.
void TestTableFile::lateWindows1252ByteReadsWholeTableAgain()
{
    QByteArray bytes;
    const int rows = 30000;
    for (int i = 1; i <= rows; ++i)
        bytes += "\xC3\xA9 " + QByteArray::number(i) + ",n" + QByteArray::number(i) + "\n";
    bytes += "caf\xE9,last\n";
    const QString path = writeFile(QStringLiteral("late.csv"), bytes);
    const table::TableContent whole =
        table::readTableItems(path, TableFormat{Delimiter::Comma, false}, 0, 1);
    // The exact count shows that the items of the first attempt are dropped. If they stayed, most
    // rows would be there twice.
    QCOMPARE(whole.texts.size(), rows + 1);
    QCOMPARE(whole.names.size(), rows + 1);
    QCOMPARE(whole.texts.first(), u"\u00C3\u00A9 1"_qs);
    // The last row before the bad byte, at index 29,999, must be decoded like the first one, so no
    // stretch of the table keeps the earlier encoding.
    QCOMPARE(whole.texts[rows - 1], u"\u00C3\u00A9 %1"_qs.arg(rows));
    QCOMPARE(whole.texts.last(), u"caf\u00E9"_qs);
    QCOMPARE(whole.names.last(), QStringLiteral("last"));
}

// Tables of several blocks of items: of more than 64 KiB, read a block ahead
// on a second thread, and of less, read on the calling thread alone.
void TestTableFile::blocksInRowOrder_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("small");
    QTest::newRow("large file") << 30000 << true << false;
    // The numbers 1 to 9000 have 34,893 digits; with 18,000 bytes of line ends and 6 of header
    // that is 52,899 bytes, below the 65,536 that separate the two ways of reading. More rows or
    // longer texts could push it over.
    QTest::newRow("small file of short rows") << 9000 << false << true;
}

void TestTableFile::blocksInRowOrder()
{
    QFETCH(int, rows);
    QFETCH(bool, named);
    QFETCH(bool, small);
    // Named: "item 1",n1; else 1.
    const auto text = [named](int i) { return (named ? "item " : "") + QByteArray::number(i); };
    const auto name = [named](int i) { return named ? "n" + QByteArray::number(i) : QByteArray(); };
    QByteArray bytes = named ? "Text,Name\r\n" : "Text\r\n";
    for (int i = 1; i <= rows; ++i)
        bytes += named ? "\"" + text(i) + "\"," + name(i) + "\r\n" : text(i) + "\r\n";
    // Makes sure that the data row tests the way of reading it is meant for, should the row count
    // or the cell text be changed.
    QCOMPARE(bytes.size() <= 64 * 1024, small);
    const QString path = writeFile(QStringLiteral("many.csv"), bytes);
    TableItems items(path, TableFormat{Delimiter::Comma, true}, 0, named ? 1 : -1);
    QCOMPARE(items.count(), rows);
    // Twice: each read starts again at the first row.
    for (int pass = 0; pass < 2; ++pass) {
        const ReadItems read = readAll(items);
        // With a single block the order between blocks would not be tested at all, so that counts
        // as a failure of the test's own setup.
        QVERIFY2(read.blocks > 1, "all items came in one block");
        QCOMPARE(read.texts.size(), rows);
        // Every 997th row is enough to find swapped or repeated blocks: for 30,000 rows that is 31
        // samples, at index 0, 997 and so on up to 29,910. Index i holds row i + 1, as the rows
        // are numbered from 1.
        for (int i = 0; i < rows; i += 997) {
            QCOMPARE(read.texts[i], QString::fromLatin1(text(i + 1)));
            QCOMPARE(read.names[i], QString::fromLatin1(name(i + 1)));
        }
        // The stride misses the last row in both tables, so it is checked on its own.
        QCOMPARE(read.texts.last(), QString::fromLatin1(text(rows)));
    }
}

void TestTableFile::changedFileIsRefused()
{
    const QString path = writeFile(QStringLiteral("moving.csv"), "a\nb\nc\n");
    // This first pass goes over the six bytes of the original file; the later read has to notice
    // that it no longer finds the same file.
    TableItems items(path, TableFormat{Delimiter::Comma, false}, 0, -1);
    QCOMPARE(items.count(), 3);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The new content is a well-formed table with one more row, so nothing but the change itself
    // can be the reason for the refusal.
    QVERIFY(file.write("a\nb\nc\nd\n") == 8);
    // Closing flushes the bytes, so that the read below meets the new file and not an empty one.
    file.close();
    try {
        readAll(items);
        QFAIL("a changed file was read");
    } catch (const TableError& error) {
        QCOMPARE(error.message(),
                 QStringLiteral("Cannot read \"%1\": it changed while it was read").arg(path));
    }
}

// A sink that throws ends the read with its exception; the table reads again
// from its first row. Of a large file and of a small one (see blocksInRowOrder).
void TestTableFile::failingSinkStopsTheRead_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<bool>("small");
    QTest::newRow("large file") << 50000 << QByteArray("text ") << false;
    // The numbers 1 to 10000 with their line ends are 48,894 bytes, which keeps the file under 64
    // KiB while still giving at least two blocks, as the sink needs.
    QTest::newRow("small file of short rows") << 10000 << QByteArray() << true;
}

void TestTableFile::failingSinkStopsTheRead()
{
    QFETCH(int, rows);
    QFETCH(QByteArray, prefix);
    QFETCH(bool, small);
    QByteArray bytes;
    for (int i = 1; i <= rows; ++i)
        bytes += prefix + QByteArray::number(i) + "\n";
    QCOMPARE(bytes.size() <= 64 * 1024, small);
    const QString path = writeFile(QStringLiteral("long.csv"), bytes);
    TableItems items(path, TableFormat{Delimiter::Comma, false}, 0, -1);
    int blocks = 0;
    try {
        items.read([&blocks](QStringList&&, QStringList&&) {
            // Throwing on the second block and not on the first means that the read is already
            // under way; for the large file that includes the second thread.
            if (++blocks == 2)
                throw std::length_error("no room");
        });
        QFAIL("the sink's exception was lost");
    } catch (const std::length_error& error) {
        // The sink's own exception must come out unchanged, not wrapped in a TableError, since the
        // fault is not in the table.
        QCOMPARE(QByteArray(error.what()), QByteArray("no room"));
    }
    // Nothing may be handed to the sink after it has thrown, even if a further block was already
    // read ahead.
    QCOMPARE(blocks, 2);
    // The same object is used again. Starting with row 1 and getting the full count shows that the
    // broken read left no block or position behind.
    const ReadItems read = readAll(items);
    QCOMPARE(read.texts.size(), rows);
    QCOMPARE(read.texts.first(), QString::fromLatin1(prefix + "1"));
    QCOMPARE(read.texts.last(), QString::fromLatin1(prefix + QByteArray::number(rows)));
}

void TestTableFile::longTextsKeptByTheirStart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("names");

    // The ellipsis is added to a shortened text, and the expected values append it in the same
    // way.
    const QString more = QStringLiteral("\u2026");
    // Texts of at most 8 bytes are whole; a longer one keeps 9 bytes of whole
    // characters; names are never cut.
    QTest::newRow("plain and quoted cells")
        << QByteArray("abcdefgh,n1\n\"abc\"\"defgh\",n2\nabcdefghij,n3\n\"abcdefghijk\",n4\n")
        << QStringList{"abcdefgh", "abc\"defgh" + more, "abcdefghi" + more, "abcdefghi" + more}
        << QStringList{"n1", "n2", "n3", "n4"};
    // Five é are 10 bytes, over the limit of 8. Nine bytes would cut the fifth in half, so four of
    // them, 8 bytes, are kept.
    QTest::newRow("UTF-8 characters are not cut")
        << QByteArray("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9,x\n")
        << QStringList{u"\u00E9\u00E9\u00E9\u00E9"_qs + more} << QStringList{"x"};
    // Longer than the longest field the reader holds, in quotes with quotes inside.
    const QByteArray huge = "\"" + QByteArray(300 * 1024, 'q') + "\"\"\",big\nafter,a\n";
    // The text is 300 KiB of q with one quote at its end. Its first nine bytes are kept, and the
    // rest must still be parsed up to the closing quote: otherwise the name big and the row after
    // it would be lost.
    QTest::newRow("cell longer than the reader holds")
        << huge << QStringList{QString(9, u'q') + more, "after"} << QStringList{"big", "a"};
}

// The command line's reading keeps only the start of a text longer than any
// code holds, here 8 bytes, and hands it on as one item.
void TestTableFile::longTextsKeptByTheirStart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, names);
    const QString path = writeFile(QStringLiteral("long.csv"), bytes);
    // The last argument is the limit in bytes. The cell "abc""defgh" is 9 bytes once its doubled
    // quote counts as one, so it is over the limit: all nine bytes are kept and the ellipsis is
    // added all the same.
    TableItems items(path, TableFormat{Delimiter::Comma, false}, 0, 1, 8);
    QCOMPARE(items.count(), texts.size());
    const ReadItems read = readAll(items);
    QCOMPARE(read.texts, texts);
    QCOMPARE(read.names, names);
}

void TestTableFile::resolveColumn_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<bool>("guessed");

    // The names are chosen to clash: Text and text differ only in case, Link has spaces around it,
    // and Größe needs a comparison of case beyond ASCII.
    const QStringList header{"Text", "Name", "text", " Link ", "Größe"};
    QTest::newRow("first by number") << "1" << header << 0 << "" << false;
    // Spaces around the number are ignored. Columns are counted from 1 by the user and from 0 in
    // the result, so 5 gives 4.
    QTest::newRow("last by number") << " 5 " << header << 4 << "" << false;
    QTest::newRow("number beyond") << "6" << header << -1
                                   << "There is no column 6: the table has 5 columns, numbered "
                                      "from 1." << false;
    QTest::newRow("zero") << "0" << header << -1
                          << "There is no column 0: the table has 5 columns, numbered from 1." << false;
    // A sign does not turn the input into a name: -2 is reported as a number out of range.
    QTest::newRow("negative") << "-2" << header << -1
                              << "There is no column -2: the table has 5 columns, numbered "
                                 "from 1." << false;
    // Without a header the width of the table is not known here, so 12 is accepted. A row that is
    // too short is found later, when the items are read.
    QTest::newRow("number without a header") << "12" << QStringList() << 11 << "" << false;
    // The limit of 10,000 fields per row is then the only bound that can be checked.
    QTest::newRow("number beyond the widest row")
        << "10001" << QStringList() << -1
        << "There is no column 10001: columns are numbered from 1 to 10,000." << false;
    QTest::newRow("exact name that another has in other case")
        << "text" << header << -1
        << "\"text\" names columns 1 and 3 alike; give the column's number." << false;
    QTest::newRow("exact name") << "Name" << header << 1 << "" << false;
    QTest::newRow("case-insensitive name") << "name" << header << 1 << "" << false;
    // Spaces are trimmed from the header's names as well as from the input, so link finds " Link
    // ".
    QTest::newRow("name with spaces around it") << "link" << header << 3 << "" << false;
    QTest::newRow("non-ASCII name, other case") << u"größe"_qs << header << 4 << "" << false;
    QTest::newRow("several alike") << "TEXT" << header << -1
                                   << "\"TEXT\" names columns 1 and 3 alike; give the column's "
                                      "number." << false;
    QTest::newRow("unknown name") << "url" << QStringList{"a", "b"} << -1
                                  << "There is no column named \"url\". The columns are \"a\", "
                                     "\"b\"." << false;
    QTest::newRow("name without a header")
        << "Text" << QStringList() << -1
        << "There is no column named \"Text\": the table has no header row, so give the "
           "column's number, from 1." << false;
    // Blank input is refused before it can be compared with names, so it never matches a column
    // whose name is empty.
    QTest::newRow("nothing") << "  " << header << -1 << "No column is given." << false;
    // A name that several columns share picks none of them, exact or not.
    const QStringList twice{"text", "text", "name"};
    QTest::newRow("exact name of two columns")
        << "text" << twice << -1 << "\"text\" names columns 1 and 2 alike; give the column's number." << false;
    QTest::newRow("other case of two columns")
        << "TEXT" << twice << -1 << "\"TEXT\" names columns 1 and 2 alike; give the column's number." << false;
    // Three matches are listed with commas and a final "and". The message quotes the name without
    // its spaces, and the fourth column matches only after its leading space is trimmed.
    QTest::newRow("exact name of three columns")
        << " Name " << QStringList{"name", "x", "NAME", " name"} << -1
        << "\"Name\" names columns 1, 3 and 4 alike; give the column's number." << false;
    // The way out that the messages offer: a number still picks one of the columns that share a
    // name.
    QTest::newRow("number of a column whose name is shared") << "2" << twice << 1 << "" << false;
    // The first row looked like an item, so it was not taken as names.
    QTest::newRow("name when the first row was not taken as names")
        << "Text" << QStringList() << -1
        << "There is no column named \"Text\": the first row was not taken as column names. "
           "Give --header if it holds them, or the column's number, from 1."
        << true;
    // A number needs no names, so a first row not taken as names does not matter to it.
    QTest::newRow("number when the first row was not taken as names")
        << "2" << QStringList() << 1 << "" << true;
}

void TestTableFile::resolveColumn()
{
    QFETCH(QString, column);
    QFETCH(QStringList, header);
    QFETCH(int, index);
    QFETCH(QString, problem);
    QFETCH(bool, guessed);
    // The marker shows whether the function wrote to the string. On success it has to stay, so an
    // empty problem in a data row means untouched and not emptied.
    QString why = QStringLiteral("unchanged");
    QCOMPARE(table::resolveColumn(column, header, &why, guessed), index);
    QCOMPARE(why, problem.isEmpty() ? QStringLiteral("unchanged") : problem);
    // The reason is optional: with a null pointer the result must be the same.
    QCOMPARE(table::resolveColumn(column, header, nullptr, guessed), index);
}

// A main without a GUI application, so the test needs no display. The class has Q_OBJECT and is
// defined in this source file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestTableFile)
#include "test_table_file.moc"
