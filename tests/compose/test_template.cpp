// The template language: cells by name or number, the url filter, {row},
// literal braces, line breaks from the command line, and the refusals that
// name the place in the template.
#include "compose/Composer.h"
#include "compose/Template.h"
#include "table/TableFile.h"

#include <QtTest>

using compose::ColumnNames;
using compose::Template;

namespace {

// Names that put the lookup to the test: mixed case, two that begin alike, and one with blanks
// around it. Refusal messages quote them as they stand, blanks included.
const ColumnNames kHeader{{"Tag", "Source", "name", "Name2", " City "}, false};
// One cell per column of kHeader, in the same order: {1} is "T-7" and {5} is "Oslo".
const QStringList kRow{"T-7", "news letter", "Åsa & Bo", "x", "Oslo"};

} // namespace

// Checks templates in two stages, as they are used: parse() settles the places against the column
// names and throws a TableError for a bad one, then expand() fills in one row. The last two tables
// cover commandLineTemplate(), which prepares text typed in a shell, and a Composer that applies a
// template and checks the length of the result.
class TestTemplate : public QObject
{
    Q_OBJECT

private slots:
    void expands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("column by name") << "https://example.com/t/{Tag}?utm_source={Source|url}"
                                        << "https://example.com/t/T-7?utm_source=news%20letter";
        // The header has "Tag" and " City ": both the case and the blanks around the name are
        // ignored.
        QTest::newRow("name ignoring case and spaces") << "{tag}/{city}"
                                                       << "T-7/Oslo";
        QTest::newRow("exact name before case") << "{name}"
                                                << "Åsa & Bo";
        // Numbers count from 1, so {3} is the cell "Åsa & Bo", and without a filter it goes in
        // unchanged.
        QTest::newRow("column by number") << "{1}-{3}"
                                          << "T-7-Åsa & Bo";
        // The filter works on UTF-8 bytes: "Å" is the two bytes C3 85 and becomes "%C3%85".
        QTest::newRow("url filter, UTF-8 and reserved characters") << "{name|url}"
                                                                   << "%C3%85sa%20%26%20Bo";
        QTest::newRow("url filter keeps unreserved") << "{Tag|url}"
                                                     << "T-7";
        // 12 is the row number that expands() hands to expand(); it does not come from a cell.
        QTest::newRow("row number") << "{row}: {Tag}"
                                    << "12: T-7";
        // Read from the left: "{{" gives a brace, "{Tag}" the cell, and the remaining "}}" the
        // closing brace.
        QTest::newRow("literal braces") << "{{{Tag}}}"
                                        << "{T-7}";
        QTest::newRow("no place at all") << "plain"
                                         << "plain";
        QTest::newRow("line breaks kept") << "{Tag}\n{Source}"
                                          << "T-7\nnews letter";
        QTest::newRow("empty cell") << "[{Name2}]"
                                    << "[x]";
    }
    void expands()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The last argument is the name under which a refusal reports the template; it does not
        // show in the expanded text.
        const Template t = Template::parse(text, kHeader, QStringLiteral("T"));
        QCOMPARE(t.expand(kRow, 12), expected);
    }

    void missingCellsAreEmpty()
    {
        // Column 5 exists in the header, so parsing succeeds; it is the row that is too short, and
        // that is no error.
        const Template t = Template::parse(QStringLiteral("<{5}>"), kHeader, QStringLiteral("T"));
        QCOMPARE(t.expand({QStringLiteral("a")}, 1), QStringLiteral("<>"));
        // columns() counts from 0, the template from 1: {5} is reported as 4.
        QCOMPARE(t.columns(), QList<int>{4});
    }

    // A column named "row" is that column; {row} is the number otherwise.
    void columnNamedRow()
    {
        // "Row" differs from "row" in case, and still the column wins: the result is the cell "b",
        // not the number 3.
        const ColumnNames header{{"id", "Row"}, false};
        const Template t = Template::parse(QStringLiteral("{row}"), header, QStringLiteral("T"));
        QCOMPARE(t.expand({"a", "b"}, 3), QStringLiteral("b"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("message");
        // Characters are counted from 1. Three stand before the brace in "id={Tagg}", so the place
        // is character 4.
        QTest::newRow("unknown column")
            << "id={Tagg}" << true
            << "T, character 4: {Tagg}: there is no column named \"Tagg\". The columns are "
               "\"Tag\", \"Source\", \"name\", \"Name2\", \" City \"";
        QTest::newRow("number beyond the columns")
            << "{9}" << true
            << "T, character 1: {9}: there is no column 9: the table has 5 columns, numbered "
               "from 1";
        QTest::newRow("unclosed brace")
            << "ab{Tag" << true
            << "T, character 3: the brace is not closed; write {{ for a brace in the text";
        // The place named is the outer brace at 1, the one left unclosed, and not the second at 4.
        QTest::newRow("brace opened inside a brace")
            << "{Ta{g}" << true
            << "T, character 1: the brace is not closed; write {{ for a brace in the text";
        QTest::newRow("lone closing brace")
            << "a}b" << true
            << "T, character 2: a \"}\" closes no brace; write }} for a brace in the text";
        // The position is that of the filter and not of the brace: "{Tag|" takes five characters,
        // so "upper" starts at 6.
        QTest::newRow("unknown filter")
            << "{Tag|upper}" << true
            << "T, character 6: there is no filter \"upper\"; the only filter is url";
        QTest::newRow("empty place") << "x{}" << true << "T, character 2: {}: no column is given";
        // Without a header there are no names to list, so the message points to column numbers
        // instead.
        QTest::newRow("name without a header row")
            << "{Tag}" << false
            << "T, character 1: {Tag}: there is no column named \"Tag\": the table has no "
               "header row, so give the column's number, from 1";
    }
    void refusals()
    {
        QFETCH(QString, text);
        QFETCH(bool, header);
        QFETCH(QString, message);
        const ColumnNames columns = header ? kHeader : ColumnNames{};
        try {
            // The result is dropped, as only the exception matters. If none comes, the next line
            // fails the row.
            Template::parse(text, columns, QStringLiteral("T"));
            QFAIL("taken");
        } catch (const table::TableError& error) {
            QCOMPARE(error.message(), message);
        }
    }

    void commandLine_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        // A raw string: the input holds a backslash and an "n" as two characters, the expected
        // text one real line break.
        QTest::newRow("line break") << R"(a\nb)"
                                    << "a\nb";
        // The doubled backslash is taken as a pair first, so the "n" after it stays a letter.
        // Replacing "\n" before "\\" would break this.
        QTest::newRow("escaped backslash") << R"(a\\nb)"
                                           << R"(a\nb)";
        // "\t" is not turned into a tab, which keeps Windows paths whole.
        QTest::newRow("other backslash") << R"(C:\temp)"
                                         << R"(C:\temp)";
        QTest::newRow("trailing backslash") << R"(a\)"
                                            << R"(a\)";
    }
    void commandLine()
    {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        QCOMPARE(compose::commandLineTemplate(given), expected);
    }

    // The composer's own refusals: an empty text, a text beyond the
    // capacity of the level, named with both numbers.
    void composerChecksEachRow_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("problem");
        // An empty problem marks a row that must be accepted.
        QTest::newRow("fits") << QString(50, u'x') << "H" << QString();
        QTest::newRow("empty") << QString() << "M"
                               << "the text is empty";
        QTest::newRow("at level H, one byte too many")
            << QString(1274, u'x') << "H"
            << "the text is 1,274 bytes; at level H a code holds at most 1,273 (version 40, "
               "Byte mode)";
        // Capacity counts bytes, not characters: each "å" takes two in UTF-8, so 1,500 characters
        // make 3,000 bytes.
        QTest::newRow("at level L, two-byte characters")
            << QString(1500, QChar(0xE5)) << "L"
            << "the text is 3,000 bytes; at level L a code holds at most 2,953 (version 40, "
               "Byte mode)";
        // Exactly the capacity at level L is still taken; the limit is inclusive.
        QTest::newRow("at level L, the most") << QString(2953, u'x') << "L" << QString();
    }
    void composerChecksEachRow()
    {
        QFETCH(QString, cell);
        QFETCH(QString, level);
        QFETCH(QString, problem);
        compose::ComposeChoice choice;
        choice.text = compose::ComposeChoice::Text::Template;
        choice.textTemplate = QStringLiteral("{1}");
        compose::Composer composer(choice, ColumnNames{});
        encoder::EncodeRequest request;
        // Any word but "H" gives L here; the next lines then set M where the row asks for it.
        request.level = level == u"H" ? encoder::Level::H : encoder::Level::L;
        if (level == u"M")
            request.level = encoder::Level::M;
        // The level reaches the composer through this call alone, as the choice holds none, so it
        // has to come before compose().
        composer.checkFit(request);
        QString text;
        QString name;
        // compose() returns the problem and writes its results to text and name.
        QCOMPARE(composer.compose({cell}, 2, text, name), problem);
        // The text is compared for accepted rows only; for a refused one nothing is expected of
        // it.
        if (problem.isEmpty())
            QCOMPARE(text, cell);
    }
};

// Supplies main(); the .moc file below is needed because the Q_OBJECT class is defined in this
// .cpp file.
QTEST_MAIN(TestTemplate)
#include "test_template.moc"
