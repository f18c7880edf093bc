// The pure rules of a batch run: command line quoting and splitting, data
// value, encoding word, file names, creep of the progress bar.
#include "batch/CommandLine.h"
#include "pipeline/ItemImage.h"
#include "batch/Creep.h"
#include "pipeline/FileNameRule.h"
#include "batch/RunAndWait.h"

#include <QtTest>

using namespace batch;

// Checks functions that the batch run is built from by giving them values and comparing what comes
// back; it opens no window and starts no encoder. Most tests come in pairs: the slot ending in
// _data fills a table, and Qt runs the slot of the same name once for each row, reading the
// columns with QFETCH by name and type. Quoting is checked against splitting, so a request goes
// out as a command line and must come back as the same arguments. The one object that carries
// state from call to call is RunFileNames, and it lives inside a single test.
class TestBatchRules : public QObject
{
    Q_OBJECT

private slots:
    void quotedValueSplitsBackWhole_data();
    void quotedValueSplitsBackWhole();
    void splitFollowsStandardRules_data();
    void splitFollowsStandardRules();
    void commandLineHasEveryPiece();
    void dataValueEscapesOnlyEquals_data();
    void dataValueEscapesOnlyEquals();
    void encodingWordTable_data();
    void encodingWordTable();
    void fileNameRule_data();
    void fileNameRule();
    void namesOfOneRunStayApart();
    void roundsHalfToEven_data();
    void roundsHalfToEven();
    void creepTable_data();
    void creepTable();
    void waitingText_data();
    void waitingText();
    void windowStyle_data();
    void windowStyle();
    void startFailureResult();
};

void TestBatchRules::quotedValueSplitsBackWhole_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringLiteral("Hello");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("  two  blanks  ");
    QTest::newRow("tab") << QStringLiteral("a\tb\t");
    QTest::newRow("quote") << QStringLiteral("say \"hi\"");
    QTest::newRow("only quotes") << QStringLiteral("\"\"\"");
    QTest::newRow("backslash before quote") << QStringLiteral("a\\\"b");
    QTest::newRow("backslashes before quote") << QStringLiteral("a\\\\\\\"b\\\\\"");
    QTest::newRow("backslash at end") << QStringLiteral("C:\\dir\\");
    QTest::newRow("backslashes at end") << QStringLiteral("x\\\\\\");
    QTest::newRow("backslashes inside") << QStringLiteral("a\\b\\\\c");
    QTest::newRow("equals") << QStringLiteral("a=b");
    QTest::newRow("escaped equals") << QStringLiteral("x%3D1");
    QTest::newRow("percent") << QStringLiteral("100% %p %%");
    QTest::newRow("non-ASCII") << QStringLiteral("Grüße 日本 🙂");
    // Unquoted, the first quote here would close the data value, and output=/etc/x would become an
    // argument of its own. It has to come back as plain text inside data=.
    QTest::newRow("looks like arguments") << QStringLiteral("\" output=/etc/x version=1 \\\"");
}

void TestBatchRules::quotedValueSplitsBackWhole()
{
    QFETCH(QString, value);
    // quoteArgumentValue gives only the inside of the quotes, so the surrounding pair is added
    // here. The word after it shows that the value ended at its closing quote: a value that ran on
    // would swallow it and leave two pieces instead of three.
    const QString line = QStringLiteral("\"/app/QRCode\" data=\"") + quoteArgumentValue(value) +
                         QStringLiteral("\" next");
    const QStringList expected = {QStringLiteral("/app/QRCode"), QStringLiteral("data=") + value,
                                  QStringLiteral("next")};
    QCOMPARE(splitCommandLine(line), expected);
}

void TestBatchRules::splitFollowsStandardRules_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("quoted program")
        << QStringLiteral("\"abc\" d e") << QStringList{"abc", "d", "e"};
    // The first word follows a rule of its own: a backslash in the quoted program name is an
    // ordinary character, even before the closing quote. So the last backslash stays in the name,
    // where in a later argument it would escape the quote.
    QTest::newRow("program keeps backslashes")
        << QStringLiteral("\"\\a\\b\\\" c") << QStringList{"\\a\\b\\", "c"};
    QTest::newRow("unquoted program") << QStringLiteral("prog\targ") << QStringList{"prog", "arg"};
    QTest::newRow("backslashes not before a quote")
        << QStringLiteral("p a\\\\\\b d\"e f\"g h") << QStringList{"p", "a\\\\\\b", "de fg", "h"};
    // Backslashes count in pairs only before a quote. Three of them give one backslash and a
    // literal quote, so the blank after b still separates. Four, in the next row, give two
    // backslashes and a quote that opens a quoted part, so "b c" stays together.
    QTest::newRow("odd backslashes before a quote")
        << QStringLiteral("p a\\\\\\\"b c d") << QStringList{"p", "a\\\"b", "c", "d"};
    QTest::newRow("even backslashes before a quote")
        << QStringLiteral("p a\\\\\\\\\"b c\" d e") << QStringList{"p", "a\\\\b c", "d", "e"};
    QTest::newRow("empty quoted argument")
        << QStringLiteral("p \"\" x") << QStringList{"p", "", "x"};
    QTest::newRow("trailing blanks") << QStringLiteral("p a  \t ") << QStringList{"p", "a"};
    QTest::newRow("unclosed quote") << QStringLiteral("p \"a b") << QStringList{"p", "a b"};
    QTest::newRow("program only") << QStringLiteral("\"/x y/QRCode\"")
                                  << QStringList{"/x y/QRCode"};
}

void TestBatchRules::splitFollowsStandardRules()
{
    QFETCH(QString, line);
    QFETCH(QStringList, expected);
    QCOMPARE(splitCommandLine(line), expected);
}

void TestBatchRules::commandLineHasEveryPiece()
{
    // The request is filled by position: application folder, data value, encoding word, version,
    // correction level, module size, output file. All are texts, so two swapped fields would still
    // compile; the exact comparison below is what shows such a swap.
    EncoderRequest request{QStringLiteral("/opt/v"),
                           QStringLiteral("x%3D1"),
                           QStringLiteral("Byte"),
                           QStringLiteral("7"),
                           QStringLiteral("M"),
                           QStringLiteral("4"),
                           QStringLiteral("/tmp/r/temp1.jpg")};
    QCOMPARE(encoderCommandLine(request),
             QStringLiteral("\"/opt/v/QRCode\" type=encode data=\"x%3D1\" encoding=Byte version=7 "
                            "correctionlevel=M size=4 output=\"/tmp/r/temp1.jpg\""));
    QCOMPARE(encoderCommandHead(QStringLiteral("/opt/v")), QStringLiteral("\"/opt/v/QRCode\""));

    request.encodingWord.clear();
    request.dataValue = QStringLiteral("a\"b\\");
    const QString line = encoderCommandLine(request);
    QVERIFY(line.contains(QStringLiteral(" encoding= version=7 ")));
    QVERIFY(line.contains(QStringLiteral("data=\"a\\\"b\\\\\" encoding=")));
    QCOMPARE(splitCommandLine(line),
             (QStringList{"/opt/v/QRCode", "type=encode", "data=a\"b\\", "encoding=", "version=7",
                          "correctionlevel=M", "size=4", "output=/tmp/r/temp1.jpg"}));

    // A module size that passes the numeric test with blanks around it stays
    // one argument; plain option texts go unquoted.
    request.moduleSize = QStringLiteral(" 8 ");
    const QStringList split = splitCommandLine(encoderCommandLine(request));
    // Eight pieces are the program and seven arguments, which puts the size at index 6. Without
    // quotes the blanks in " 8 " would split it into "size=" and "8", giving nine.
    QCOMPARE(split.size(), 8);
    QCOMPARE(split[6], QStringLiteral("size= 8 "));
    QCOMPARE(optionValue(QStringLiteral("2.5")), QStringLiteral("2.5"));
    QCOMPARE(optionValue(QString()), QString());
    QCOMPARE(optionValue(QStringLiteral("a\"b")), QStringLiteral("\"a\\\"b\""));
}

void TestBatchRules::dataValueEscapesOnlyEquals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("percentEscaped");
    QTest::newRow("equals") << QStringLiteral("x=1") << QStringLiteral("x%3D1") << false;
    QTest::newRow("two equals") << QStringLiteral("==") << QStringLiteral("%3D%3D") << false;
    QTest::newRow("others untouched")
        << QStringLiteral("a\"b\\c&d#e") << QStringLiteral("a\"b\\c&d#e") << false;
    // Only a text that holds "%3D" itself has its "%" escaped too.
    QTest::newRow("percent alone") << QStringLiteral("100% %25 %253D")
                                   << QStringLiteral("100% %25 %253D") << false;
    QTest::newRow("lower-case escape") << QStringLiteral("x%3d1") << QStringLiteral("x%3d1")
                                       << false;
    QTest::newRow("literal escape") << QStringLiteral("x%3D1") << QStringLiteral("x%253D1")
                                    << true;
    // The order of the two replacements shows here. Escaping "%" first turns a=%3D% into
    // a=%253D%25, and then "=" becomes "%3D". The other way round, the new "%3D" would be escaped
    // again and the real "=" could not be told from the literal one.
    QTest::newRow("literal escape, equals and percent")
        << QStringLiteral("a=%3D%") << QStringLiteral("a%3D%253D%25") << true;
}

void TestBatchRules::dataValueEscapesOnlyEquals()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(bool, percentEscaped);
    QCOMPARE(dataValue(text), value);
    QCOMPARE(needsPercentEscape(text), percentEscaped);
    // The fields left unset are empty texts, yet each still yields its argument, so the count is
    // seven, or eight with the escape key. percentEscaped has to be set by the caller along with
    // the data value, because dataValue returns only the text.
    EncoderRequest request;
    request.applicationFolder = QStringLiteral("/opt/v");
    request.dataValue = dataValue(text);
    request.percentEscaped = percentEscaped;
    request.outputFile = QStringLiteral("/t/temp1.jpg");
    // The key that tells the encoder to undo "%25" comes last, and only when needed.
    const QStringList arguments = splitArguments(encoderCall(request).argumentLine);
    QCOMPARE(arguments.size(), percentEscaped ? 8 : 7);
    QCOMPARE(arguments.last() == QLatin1String("escape=percent"), percentEscaped);
}

// The word changes only when the datatype matches a known entry exactly, including case and
// trailing blanks. Otherwise the previous word passes through: "Numeric only " with a blank at its
// end after "Byte" stays "Byte".
void TestBatchRules::encodingWordTable_data()
{
    QTest::addColumn<QString>("datatype");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("word");
    QTest::newRow("byte") << QStringLiteral("Binary/byte") << QString() << QStringLiteral("Byte");
    QTest::newRow("alphanumeric") << QStringLiteral("Alphanumeric") << QStringLiteral("Byte")
                                  << QStringLiteral("AlphaNumeric");
    QTest::newRow("numeric") << QStringLiteral("Numeric only") << QString()
                             << QStringLiteral("Numeric");
    QTest::newRow("no selection keeps empty") << QString() << QString() << QString();
    QTest::newRow("no selection keeps previous")
        << QString() << QStringLiteral("Numeric") << QStringLiteral("Numeric");
    QTest::newRow("case matters") << QStringLiteral("binary/byte") << QString() << QString();
    QTest::newRow("whole text") << QStringLiteral("Numeric only ") << QStringLiteral("Byte")
                                << QStringLiteral("Byte");
}

void TestBatchRules::encodingWordTable()
{
    QFETCH(QString, datatype);
    QFETCH(QString, previous);
    QFETCH(QString, word);
    QCOMPARE(encodingWordFor(datatype, previous), word);
}

// The position counts only when no character of the text survives: "=#?" at position 5 becomes
// QRCode5, while "x=1" at position 1 is just x1. Blanks, dots, "%" and non-ASCII letters are kept.
void TestBatchRules::fileNameRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::newRow("equals") << QStringLiteral("x=1") << 1 << QStringLiteral("x1");
    QTest::newRow("all twelve") << QStringLiteral("a/b\\c:d*e?f\"g<h>i|j=k#l'm") << 1
                                << QStringLiteral("abcdefghijklm");
    QTest::newRow("only removed") << QStringLiteral("=#?") << 5 << QStringLiteral("QRCode5");
    QTest::newRow("empty") << QString() << 40000 << QStringLiteral("QRCode40000");
    QTest::newRow("blanks and dots kept")
        << QStringLiteral(" a. b ") << 1 << QStringLiteral(" a. b ");
    QTest::newRow("non-ASCII kept")
        << QStringLiteral("Grüße=日本") << 1 << QStringLiteral("Grüße日本");
    QTest::newRow("percent kept") << QStringLiteral("x%3D1") << 1 << QStringLiteral("x%3D1");
}

void TestBatchRules::fileNameRule()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, name);
    QCOMPARE(fileNameFor(text, position), name);
}

void TestBatchRules::namesOfOneRunStayApart()
{
    RunFileNames names;
    const QString folder = QStringLiteral("/out/");
    // Saving takes two steps: targetFor proposes a path, and claim ties it to the text. Without
    // the claim the next text would be offered the same path again. The position given to
    // fileNameFor plays no part here, as the texts all keep letters.
    auto save = [&](const QString& text) {
        const QString target = names.targetFor(folder, fileNameFor(text, 1), text);
        names.claim(target, text);
        return target;
    };
    // "a=b", "ab" and "a#b" all reduce to the name ab, so the second and third get (2) and (3). A
    // text seen before gets its earlier path back instead of a new number. The double separator
    // appears because one is added even to a folder that already ends with it.
    QCOMPARE(save(QStringLiteral("a=b")), QStringLiteral("/out//ab.jpg"));
    QCOMPARE(save(QStringLiteral("ab")), QStringLiteral("/out//ab (2).jpg"));
    QCOMPARE(save(QStringLiteral("a#b")), QStringLiteral("/out//ab (3).jpg"));
    QCOMPARE(save(QStringLiteral("ab")), QStringLiteral("/out//ab (2).jpg"));
    QCOMPARE(save(QStringLiteral("a=b")), QStringLiteral("/out//ab.jpg"));
    // The same folder written without its separator is the same folder.
    QCOMPARE(names.targetFor(QStringLiteral("/out"), QStringLiteral("ab"), QStringLiteral("a'b")),
             QStringLiteral("/out/ab (4).jpg"));
    // A name that was not saved yet is free.
    QCOMPARE(names.targetFor(folder, QStringLiteral("cd"), QStringLiteral("c=d")),
             QStringLiteral("/out//cd.jpg"));
}

// A value halfway between two whole numbers goes to the even one: 0.5 to 0, 1.5 to 2, 2.5 to 2.
// The rows with thirds show ordinary rounding, as for the bar's shares with three items: 33 and
// 67.
void TestBatchRules::roundsHalfToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    QTest::newRow("0.5") << 0.5 << 0;
    QTest::newRow("1.5") << 1.5 << 2;
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("12.5") << 12.5 << 12;
    QTest::newRow("one third") << 100.0 / 3 << 33;
    QTest::newRow("two thirds") << 200.0 / 3 << 67;
    QTest::newRow("-2.5") << -2.5 << -2;
}

void TestBatchRules::roundsHalfToEven()
{
    QFETCH(double, value);
    QFETCH(int, rounded);
    QCOMPARE(roundHalfEven(value), rounded);
}

// In these rows the step is a tenth of one item's share, and the cap is the value plus the share
// less one step. With 4 items the share is 25: the step is 2 and the cap 25 + 25 - 2 = 48. After
// 47 a full step would give 49, so the value stops at 48.
void TestBatchRules::creepTable_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("cap");
    // The values set at cycles 50, 200, 350, ...
    QTest::addColumn<QList<int>>("values");
    QTest::newRow("1 item") << 1 << 100 << 10 << 190 << QList<int>{100, 110, 120, 130};
    QTest::newRow("3 items") << 3 << 33 << 3 << 63
                             << QList<int>{33, 36, 39, 42, 45, 48, 51, 54, 57, 60, 63, 63};
    QTest::newRow("4 items, first")
        << 4 << 25 << 2 << 48 << QList<int>{25, 27, 29, 31, 33, 35, 37, 39, 41, 43, 45, 47, 48, 48};
    // The last item starts at 100, so its values run past 100, up to the cap of 123. creepValue
    // does not limit them to 100.
    QTest::newRow("4 items, last")
        << 4 << 100 << 2 << 123
        << QList<int>{100, 102, 104, 106, 108, 110, 112, 114, 116, 118, 120, 122, 123};
    QTest::newRow("10 items") << 10 << 10 << 1 << 19
                              << QList<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 19};
    QTest::newRow("20 items") << 20 << 5 << 0 << 10 << QList<int>{5, 5, 5, 5};
}

void TestBatchRules::creepTable()
{
    QFETCH(int, count);
    QFETCH(int, value);
    QFETCH(int, step);
    QFETCH(int, cap);
    QFETCH(QList<int>, values);
    const Creep creep = creepFor(count, value);
    QCOMPARE(creep.step, step);
    QCOMPARE(creep.cap, cap);
    QList<int> set;
    QList<int> setAt;
    // The loop ends one cycle before a further change would be due. With four values it runs to
    // cycle 649: changes come at 50, 200, 350 and 500, and the next would be at 650. Cycles in
    // between must return no value.
    for (int cycle = 1; cycle < 50 + 150 * int(values.size()); ++cycle) {
        if (const std::optional<int> moved = creepValue(count, value, cycle)) {
            set.append(*moved);
            setAt.append(cycle);
        }
    }
    QCOMPARE(set, values);
    for (qsizetype k = 0; k < setAt.size(); ++k)
        QCOMPARE(setAt[k], 50 + 150 * int(k));
}

// The number shown is the cycle less 50, so it starts at 0 when the text first appears, and cycle
// 123 shows 73. With no saved text the comma goes too.
void TestBatchRules::waitingText_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<int>("cycle");
    QTest::addColumn<QString>("text");
    QTest::newRow("first") << QStringLiteral("Processing: abc") << 50
                           << QStringLiteral("Processing: abc, Please wait.. 0");
    QTest::newRow("later") << QStringLiteral("Processing: abc") << 123
                           << QStringLiteral("Processing: abc, Please wait.. 73");
    QTest::newRow("empty saved text") << QString() << 51 << QStringLiteral("Please wait.. 1");
}

void TestBatchRules::waitingText()
{
    QFETCH(QString, saved);
    QFETCH(int, cycle);
    QFETCH(QString, text);
    // The namespace is needed: inside this slot the plain name would find the slot itself.
    QCOMPARE(batch::waitingText(saved, cycle), text);
}

// 0 and 3 are kept as given; a missing value, -1 and 7 all settle on 6. Zero must not be mistaken
// for missing, which is why the column holds an optional.
void TestBatchRules::windowStyle_data()
{
    QTest::addColumn<std::optional<int>>("given");
    QTest::addColumn<int>("settled");
    QTest::newRow("missing") << std::optional<int>() << 6;
    QTest::newRow("-1") << std::optional<int>(-1) << 6;
    QTest::newRow("7") << std::optional<int>(7) << 6;
    QTest::newRow("0 hidden") << std::optional<int>(0) << 0;
    QTest::newRow("3") << std::optional<int>(3) << 3;
}

void TestBatchRules::windowStyle()
{
    QFETCH(std::optional<int>, given);
    QFETCH(int, settled);
    QCOMPARE(settledWindowStyle(given), settled);
}

void TestBatchRules::startFailureResult()
{
    // The result is the given error number added to -2147221504, so 2 gives -2147221502 and 13
    // gives -2147221491.
    QCOMPARE(batch::startFailureResult(2), -2147221502);
    QCOMPARE(batch::startFailureResult(13), -2147221491);
}

QTEST_GUILESS_MAIN(TestBatchRules)
#include "test_batch_rules.moc"
