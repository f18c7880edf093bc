// varnholt-batch over spreadsheet-like tables with --text-template and
// --content: every image read back, its text equal to the payload written
// here by hand, and parsed by an independent reader of its format; and the
// refusals, which name the place or the row and make nothing.
#include "verify/ReadBack.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The three paths are macros that must expand to plain string literals: QStringLiteral accepts
// nothing else, and the last line relies on the compiler joining two adjacent literals into one
// path.
const QString kProgram = QStringLiteral(VARNHOLT_BATCH_PATH);
const QString kPython = QStringLiteral(VARNHOLT_SYSTEM_PYTHON);
const QString kReader = QStringLiteral(VARNHOLT_TEST_SOURCE_DIR "/read_payloads.py");

struct Outcome
{
    // Stays -1 when the program could not be run to a normal end. The tests expect 0 or 2, so a
    // failed run cannot pass for either.
    int exitCode = -1;
    QStringList err;
};

// A folder with the table, an output folder and a settings folder of its own.
class Workspace
{
public:
    // Both folders live inside the temporary directory, which is deleted with the object. Each
    // test run builds its own Workspace, so the images counted in out() can only come from that
    // run.
    Workspace()
    {
        QDir(m_dir.path()).mkdir(QStringLiteral("out"));
        QDir(m_dir.path()).mkdir(QStringLiteral("settings"));
    }
    QString out() const { return m_dir.filePath(QStringLiteral("out")); }
    // Writes the bytes as given, without text mode, so CRLF, quotes and UTF-8 reach the program
    // unchanged. The file is closed as the function returns, before the caller can pass the path
    // on. A second call on the same workspace would replace the first table.
    QString table(const QByteArray& bytes) const
    {
        const QString path = m_dir.filePath(QStringLiteral("table.csv"));
        QFile file(path);
        // A short write counts as a failure too. The helper returns a path and has no way to
        // report an error, so it ends the whole test program.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the table");
        return path;
    }
    // Runs the program to its end and returns its exit code and its stderr as lines. It blocks for
    // up to two minutes.
    Outcome run(const QStringList& arguments) const
    {
        QProcess process;
        // Starts from the full system environment, because setting an environment replaces the
        // inherited one; only the settings folder is overridden.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VARNHOLT_SETTINGS_DIR"),
                           m_dir.filePath(QStringLiteral("settings")));
        process.setProcessEnvironment(environment);
        process.start(kProgram, arguments);
        Outcome outcome;
        // waitForFinished is false on a timeout and also when the program never started. A crash
        // does finish, so it has to be caught by the exit status.
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
            process.kill();
            process.waitForFinished();
            // qFail only records the failure and does not leave the function, hence the explicit
            // return. The caller carries on with exit code -1.
            QTest::qFail("the program did not end well", __FILE__, __LINE__);
            return outcome;
        }
        outcome.exitCode = process.exitCode();
        outcome.err = QString::fromUtf8(process.readAllStandardError()).split(u'\n');
        // The final newline leaves an empty last element: "a\n" splits into "a" and "". Silent
        // stderr splits into a single empty string, so last() is valid here and the result becomes
        // an empty list.
        if (outcome.err.last().isEmpty())
            outcome.err.removeLast();
        return outcome;
    }

private:
    QTemporaryDir m_dir;
};

// What the independent reader of the kind made of the texts, one line each.
QStringList readIndependently(const QString& kind, const QStringList& texts)
{
    QProcess process;
    process.start(kPython, {kReader, kind});
    // NUL separates the texts because a newline cannot: vcard and epc payloads contain line breaks
    // themselves.
    process.write(texts.join(QChar(0)).toUtf8());
    // Closing the channel gives the reader its end of input; without it, a reader that reads to
    // the end would wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("%s", process.readAllStandardError().constData());
        // A marker line instead of an empty list, so the caller's comparison fails with a telling
        // value.
        return {QStringLiteral("<the reader failed>")};
    }
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
    // Drops the empty piece after the last newline, and any other blank line with it.
    lines.removeAll(QString());
    return lines;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table first, and the
// slot of the same name then runs once per row of it.
class TestComposeCommand : public QObject
{
    Q_OBJECT

private slots:
    void kindsRoundTrip_data()
    {
        // In each row the arguments must begin with "--content" and the kind, since
        // kindsRoundTrip() takes arguments[1] as the kind for the independent reader.
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("payloads"); // per data row, rows 2, 3 ...
        QTest::addColumn<QStringList>("read");     // what the independent reader finds

        // The doubled quote in the CSV is one quote in the key, so pa:ss,wo"rd becomes
        // pa\:ss\,wo\"rd. Hidden "no" writes no H part, "yes" writes H:true, and the empty key of
        // the second row leaves out P.
        QTest::newRow("wifi") << QByteArray("Room,Network,Key,Security,Hidden\r\n"
                                            "101,\"Hotel; Guest\",\"pa:ss,wo\"\"rd\",WPA,no\r\n"
                                            "102,Lobby,,nopass,yes\r\n")
                              << QStringList{"--content", "wifi",
                                             "--field",   "ssid={Network}",
                                             "--field",   "password={Key}",
                                             "--field",   "type={Security}",
                                             "--field",   "hidden={Hidden}"}
                              << QStringList{"WIFI:T:WPA;S:Hotel\\; Guest;P:pa\\:ss\\,wo\\\"rd;;",
                                             "WIFI:T:nopass;S:Lobby;H:true;;"}
                              << QStringList{"T=WPA|S=Hotel; Guest|P=pa:ss,wo\"rd",
                                             "T=nopass|S=Lobby|H=true"};
        // The note holds a line break inside quotes, so the first record spans two lines of the
        // file, yet the next one is still row 3: rows count records, not lines. Empty cells drop
        // their whole property, and the phone number loses its spaces.
        QTest::newRow("vcard")
            << QByteArray("First,Last,Company,Phone,Note\r\n"
                          "Jane,\"Doe, Jr.\",ACME;Labs,+47 22 33 44 55,\"two\nlines\"\r\n"
                          "Åse,Berg,,,\r\n")
            << QStringList{"--content", "vcard",         "--field", "given={First}",
                           "--field",   "family={Last}", "--field", "org={Company}",
                           "--field",   "phone={Phone}", "--field", "note={Note}"}
            << QStringList{"BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe\\, Jr.;Jane;;;\r\nFN:Jane Doe\\, "
                           "Jr.\r\nORG:ACME\\;Labs\r\nTEL;TYPE=VOICE:+4722334455\r\nNOTE:"
                           "two\\nlines"
                           "\r\nEND:VCARD\r\n",
                           "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Berg;Åse;;;\r\nFN:Åse Berg\r\n"
                           "END:VCARD\r\n"}
            << QStringList{"Jane Doe, Jr.|Doe, Jr.|Jane|ACME;Labs|+4722334455|two\\nlines",
                           "Åse Berg|Berg|Åse|||"};
        QTest::newRow("mecard")
            << QByteArray("Name,Surname,Tel,Mail\r\nJane,Doe,030 1234567,jane@example.com\r\n")
            << QStringList{"--content", "mecard",       "--field", "family={Surname}",
                           "--field",   "given={Name}", "--field", "phone={Tel}",
                           "--field",   "email={Mail}"}
            << QStringList{"MECARD:N:Doe,Jane;TEL:0301234567;EMAIL:jane@example.com;;"}
            << QStringList{"N=Doe,Jane|TEL=0301234567|EMAIL=jane@example.com"};
        // Shared by the four rows that follow. The message has spaces, & and ? because these must
        // be percent-encoded to stay inside one query value.
        const QByteArray people("Who,Email,Mobile,Lat,Lon,Msg\r\n"
                                "Ada,ada@example.com,+44 20 7946 0958,51.5034,-0.1276,"
                                "\"Hi Ada & co?\"\r\n");
        QTest::newRow("mailto")
            << people
            << QStringList{"--content",           "mailto",  "--field",   "to={Email}", "--field",
                           "subject=Hello {Who}", "--field", "body={Msg}"}
            << QStringList{"mailto:ada@example.com?subject=Hello%20Ada&body=Hi%20Ada%20%26%20co%3F"}
            << QStringList{"ada@example.com|body=Hi Ada & co?;subject=Hello Ada"};
        QTest::newRow("sms") << people << QStringList{"--content",       "sms",     "--field",
                                                      "number={Mobile}", "--field", "body={Msg}"}
                             << QStringList{"sms:+442079460958?body=Hi%20Ada%20%26%20co%3F"}
                             << QStringList{"+442079460958|body=Hi Ada & co?"};
        QTest::newRow("tel") << people
                             << QStringList{"--content", "tel", "--field", "number={Mobile}"}
                             << QStringList{"tel:+442079460958"} << QStringList{"+442079460958|"};
        // {5} picks a column by its number, counted from 1: Who, Email, Mobile, Lat, Lon, so it
        // yields -0.1276.
        QTest::newRow("geo") << people << QStringList{"--content",      "geo",     "--field",
                                                      "latitude={Lat}", "--field", "longitude={5}"}
                             << QStringList{"geo:51.5034,-0.1276"}
                             << QStringList{"51.5034,-0.1276|"};
        // Semicolons separate the fields here, so 12,5 is one cell, read with a decimal comma and
        // written as EUR12.50. An absent BIC keeps its empty line, since position gives each line
        // its meaning, while empty lines at the end are dropped: the second payload stops at the
        // amount.
        QTest::newRow("epc")
            << QByteArray("Invoice;Payee;IBAN;BIC;Total;Ref\r\n"
                          "7;Red Cross of Belgium;BE71 0961 2345 6769;BPOTBEB1;12,5;"
                          "RF18 5390 0754 7034\r\n"
                          "8;Zoë Müller;DE89 3704 0044 0532 0130 00;;99.99;\r\n")
            << QStringList{"--content",      "epc",       "--field",
                           "name={Payee}",   "--field",   "iban={IBAN}",
                           "--field",        "bic={BIC}", "--field",
                           "amount={Total}", "--field",   "reference={Ref}",
                           "--level",        "Q"}
            << QStringList{"BCD\n002\n1\nSCT\nBPOTBEB1\nRed Cross of Belgium\nBE71096123456769\n"
                           "EUR12.50\n\nRF18539007547034",
                           "BCD\n002\n1\nSCT\n\nZoë Müller\nDE89370400440532013000\nEUR99.99"}
            << QStringList{"BPOTBEB1|Red Cross of Belgium|BE71096123456769|EUR12.50||"
                           "RF18539007547034|",
                           "|Zoë Müller|DE89370400440532013000|EUR99.99|||"};
        // GTINs are padded with zeros to 14 digits: 4006381333931 gains one, 96385074 gains six.
        // The date 2027-02-28 becomes 270228, and {best before} finds "Best before" despite the
        // capital. Empty lot and expiry cells leave no trace in the link.
        QTest::newRow("gs1-digital-link")
            << QByteArray("GTIN,Batch,Best before\r\n4006381333931,A/7&b,2027-02-28\r\n"
                          "96385074,,\r\n")
            << QStringList{"--content", "gs1-digital-link",  "--field", "gtin={GTIN}",
                           "--field",   "lot={Batch}",       "--field", "expiry={best before}",
                           "--field",   "domain=example.com"}
            << QStringList{"https://example.com/01/04006381333931/10/A%2F7%26b?17=270228",
                           "https://example.com/01/00000096385074"}
            << QStringList{"example.com|04006381333931|A/7&b||270228",
                           "example.com|00000096385074|||"};
    }
    void kindsRoundTrip()
    {
        QFETCH(QByteArray, table);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, payloads);
        QFETCH(QStringList, read);
        const QString kind = arguments[1];
        Workspace space;
        // The name template makes the file names predictable, so each image can be matched to its
        // payload below.
        arguments << "--table" << space.table(table) << "--header"
                  << "--output" << space.out() << "--format"
                  << "png"
                  << "--name-template"
                  << "row {row}"
                  << "--quiet";
        const Outcome outcome = space.run(arguments);
        QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err.join(u'\n')));
        QCOMPARE(QDir(space.out()).entryList(QDir::Files).size(), payloads.size());
        QStringList decoded;
        for (qsizetype i = 0; i < payloads.size(); ++i) {
            // The header is row 1, so payload 0 belongs to "row 2.png".
            const QString image = space.out() + QStringLiteral("/row %1.png").arg(i + 2);
            // Nothing expected: the reader says what it found.
            const verify::ReadBack back = verify::readBack(image, verify::ImageFormat::Png, {});
            // Mismatch is the wanted outcome: a payload was read, and it differs from the empty
            // expectation.
            QCOMPARE(back.outcome, verify::ReadBack::Outcome::Mismatch);
            decoded.append(QString::fromUtf8(back.found));
        }
        QCOMPARE(decoded, payloads);
        // The reader is given the text decoded from the images, not the expected payloads, so the
        // check covers the whole way from table to fields.
        QCOMPARE(readIndependently(kind, decoded), read);
    }

    // A text template with a line break from the command line and a name
    // template: each image holds the text, under the name made for it.
    void templateRun()
    {
        Workspace space;
        // The blank line makes no image but still counts as a row, which is why the second text
        // ends in "row 4". The command below passes no --header, yet the columns are found by
        // name.
        const QString table = space.table("Tag,Source\r\nT-1,news letter\r\n\r\nT-2,ads\r\n");
        const Outcome outcome =
            space.run({"--table", table, "--text-template",
                       "https://example.com/t/{Tag}?utm_source={Source|url}\\nrow {row}",
                       "--name-template", "tag-{tag}", "--output", space.out(), "--format", "png"});
        QCOMPARE(outcome.exitCode, 0);
        // Without --quiet the run ends with a summary; only that last line is checked.
        QCOMPARE(outcome.err.last(), QStringLiteral("varnholt-batch: 2 items: 2 saved, 0 failed"));
        const QStringList expected = {"https://example.com/t/T-1?utm_source=news%20letter\nrow 2",
                                      "https://example.com/t/T-2?utm_source=ads\nrow 4"};
        const QStringList names = {"tag-T-1.png", "tag-T-2.png"};
        // Sorted by name to match the order of the list; a surplus file would fail here as well.
        QCOMPARE(QDir(space.out()).entryList(QDir::Files, QDir::Name), names);
        for (int i = 0; i < 2; ++i) {
            const verify::ReadBack back = verify::readBack(
                space.out() + u'/' + names[i], verify::ImageFormat::Png, expected[i].toUtf8());
            QCOMPARE(back.outcome, verify::ReadBack::Outcome::Match);
        }
    }

    void refusals_data()
    {
        // The err column holds the complete stderr, line by line, not just a part to search for.
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("err");
        const QString say = QStringLiteral("varnholt-batch: ");
        const QByteArray tags("Tag,Source\r\nT-1,news\r\nT-2,\r\n");
        // Characters are counted from 1: in id={Tagg} the brace is the fourth.
        QTest::newRow("unknown column")
            << tags << QStringList{"--text-template", "id={Tagg}"}
            << QStringList{say + "--text-template, character 4: {Tagg}: there is no column named "
                                 "\"Tagg\". The columns are \"Tag\", \"Source\""};
        // The count starts after "number=", within the template itself, so the brace is character
        // 1.
        QTest::newRow("unclosed brace in a field")
            << tags << QStringList{"--content", "tel", "--field", "number={Tag"}
            << QStringList{say + "--field number, character 1: the brace is not closed; write "
                                 "{{ for a brace in the text"};
        // Position 6 is the first letter of the filter name, not the opening brace: {, T, a, g, |
        // come before it.
        QTest::newRow("unknown filter in the name")
            << tags << QStringList{"--text-template", "{Tag}", "--name-template", "{Tag|lower}"}
            << QStringList{say + "--name-template, character 6: there is no filter \"lower\"; "
                                 "the only filter is url"};
        // Row 2 has a usable Source, but the empty one in row 3 is enough to stop the whole run.
        QTest::newRow("empty text") << tags << QStringList{"--text-template", "{Source}"}
                                    << QStringList{say + "Row 3: the text is empty"};
        QTest::newRow("too long for level H")
            << QByteArray("Tag\r\n" + QByteArray(1300, 'x') + "\r\nshort\r\n")
            << QStringList{"--text-template", "{Tag}", "--level", "H"}
            << QStringList{say + "Row 2: the text is 1,300 bytes; at level H a code holds at "
                                 "most 1,273 (version 40, Byte mode)"};
        QTest::newRow("epc at level L")
            << QByteArray("n,i\r\nX,BE71096123456769\r\n")
            << QStringList{"--content", "epc",      "--field", "name={n}",
                           "--field",   "iban={i}", "--level", "L"}
            << QStringList{say + "--content epc: epc codes need error correction level M or "
                                 "higher; the level is L"};
        // Twelve bad rows are rows 2 to 13. The first ten are listed, up to row 11, and the
        // remaining two are summed up in one line.
        QByteArray many("ssid,key\r\n");
        for (int i = 1; i <= 12; ++i)
            many += "net" + QByteArray::number(i) + ",short\r\n";
        QStringList manyErr;
        for (int row = 2; row <= 11; ++row)
            manyErr.append(say + QStringLiteral("Row %1: password: a WPA password has 8 to 63 "
                                                "characters; this one has 5")
                                     .arg(row));
        manyErr.append(say + QStringLiteral("… and 2 more rows"));
        QTest::newRow("twelve rows fail")
            << many << QStringList{"--content", "wifi",        "--field", "type=WPA",
                                   "--field",   "ssid={ssid}", "--field", "password={key}"}
            << manyErr;
        // A missing cell is not an empty one: row 3 has a single field, so {b} cannot be filled at
        // all and the row is refused.
        QTest::newRow("a row without the column")
            << QByteArray("a,b\r\n1,2\r\n3\r\n") << QStringList{"--text-template", "{a}{b}"}
            << QStringList{say + "Row 3: it has no column 2, only 1 field"};
        QTest::newRow("field without content")
            << tags << QStringList{"--text-template", "{Tag}", "--field", "a=b"}
            << QStringList{say + "--field belongs to --content KIND (see varnholt-batch --help)"};
        QTest::newRow("unknown kind")
            << tags << QStringList{"--content", "vcf"}
            << QStringList{say + "--content: \"vcf\" is not wifi, vcard, mecard, mailto, sms, "
                                 "tel, geo, epc or gs1-digital-link (see varnholt-batch --help)"};
        QTest::newRow("unknown field")
            << tags << QStringList{"--content", "tel", "--field", "phone={Tag}"}
            << QStringList{say + "tel has no field \"phone\"; its fields are number"};
        QTest::newRow("column and template both")
            << tags << QStringList{"--text-column", "Tag", "--text-template", "{Tag}"}
            << QStringList{say + "give one of --text-column, --text-template and --content (see "
                                 "varnholt-batch --help)"};
    }
    void refusals()
    {
        QFETCH(QByteArray, table);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, err);
        Workspace space;
        arguments << "--table" << space.table(table) << "--header"
                  << "--output" << space.out();
        const Outcome outcome = space.run(arguments);
        // Compared before the exit code, so that a failure shows the messages first.
        QCOMPARE(outcome.err, err);
        QCOMPARE(outcome.exitCode, 2);
        // No image may exist even where earlier rows were good, so all rows have to be checked
        // before the first file is written.
        QVERIFY(QDir(space.out()).entryList(QDir::Files).isEmpty());
    }
};

// Supplies main(). The moc output is included after it because Q_OBJECT is used in a .cpp file,
// and the generated code needs the full class definition above.
QTEST_MAIN(TestComposeCommand)
#include "test_compose_command.moc"
