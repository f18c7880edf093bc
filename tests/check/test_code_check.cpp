// The check of codes already made: how findings are held against the items
// (planted findings, so that every rule shows), and varnholt-batch --check over
// folders of images, a sheet, and a sheet printed and scanned.
#include "check/CheckReport.h"
#include "check/CodeCheck.h"
#include "check/LabelCheck.h"
#include "sheet/SheetSettings.h"
#include "verify/SymbolSearch.h"
#include "TestTools.h"
#include "WindowFixture.h"
#include "app/Form1.h"
#include "items/ItemListModel.h"

#include "encoder/image.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using check::Status;

const QString kProgram = QStringLiteral(VARNHOLT_BATCH_PATH);
// Milliseconds for one run of the program, five minutes. It keeps a hanging program from blocking
// the tests for good.
constexpr int kRunBound = 300000;

// A planted file of a folder and what reading it found: "A" a code of text A,
// "?" a code that could not be decoded, "" a file that failed as a whole.
struct PlantedFile
{
    QString name;
    // It is the empty list that makes folderOf plant a failed file, not a list with an empty text
    // in it.
    QStringList codes;
};

// Builds the files and their findings together. A finding refers to its file by the index in
// sources.files, so the returned sources and the filled findings belong together and must be
// passed on as a pair.
check::Sources folderOf(const QList<PlantedFile>& files, std::vector<check::Finding>* findings)
{
    check::Sources sources;
    for (const PlantedFile& planted : files) {
        // Taken before the push_back, so it is the index the new file is about to get.
        const int index = int(sources.files.size());
        sources.files.push_back({QStringLiteral("out/") + planted.name, QStringLiteral("out"),
                                 check::FileKind::Png});
        // A file that failed as a whole gives one finding with a problem and no area. The loop
        // below then has nothing to go through.
        if (planted.codes.isEmpty()) {
            check::Finding failed;
            failed.file = index;
            failed.problem = QStringLiteral("the file is empty");
            findings->push_back(failed);
        }
        int x = 0;
        for (const QString& code : planted.codes) {
            check::Finding finding;
            finding.file = index;
            // Codes of one file lie 200 apart and are 100 wide, so no two of them share a place
            // and pass for the same code.
            finding.area = QRect(x, 0, 100, 100);
            x += 200;
            if (code == QLatin1String("?")) {
                finding.problem = QStringLiteral("ChecksumError");
            } else {
                finding.decoded = true;
                finding.data = code.toUtf8();
            }
            findings->push_back(finding);
        }
    }
    return sources;
}

// Puts a result into one line that a test can compare. A row of an item gives its status word
// alone, a row without an item also its text: three good items and a stray D give "ok ok ok
// unexpected:D". Where such a row has no text, the word ends in a bare colon.
QString statuses(const check::CheckResult& result)
{
    QStringList words;
    for (const check::CheckRow& row : result.rows)
        words.append(row.item > 0 ? check::statusWord(row.status)
                                  : check::statusWord(row.status) + u':' + row.text);
    return words.join(u' ');
}

struct Outcome
{
    // Stays -1 when the program did not end normally, which none of the expected exit codes
    // equals.
    int exitCode = -1;
    QByteArray err;
};

// Runs varnholt-batch to its end with a settings folder of its own, so the settings of whoever
// runs the tests play no part.
Outcome runBatch(const QString& settings, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without DISPLAY the program has to do its work with no X display to connect to.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("VARNHOLT_SETTINGS_DIR"), settings);
    process.setProcessEnvironment(environment);
    process.start(kProgram, arguments);
    Outcome outcome;
    // qFail marks the test as failed but does not leave it. The caller goes on with the exit code
    // -1, so its own checks have to cope with that.
    if (!process.waitForFinished(kRunBound) || process.exitStatus() != QProcess::NormalExit) {
        QTest::qFail("varnholt-batch did not end normally", __FILE__, __LINE__);
        return outcome;
    }
    outcome.exitCode = process.exitCode();
    outcome.err = process.readAllStandardError();
    return outcome;
}

// The report's rows after its header, each as "status item " and its cell at
// `last` (from 2: the text; -1: the last cell, the margin), one a row.
QStringList reportWords(const QString& path, int last)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("no report")};
    // The report ends its lines with CR LF, the last one too. The split therefore leaves an empty
    // piece at the end, which is removed below so that it does not count as a row.
    QStringList rows = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    // takeFirst also removes the header, so the rows that remain are data.
    if (rows.isEmpty() || rows.takeFirst() != QLatin1String("status,item,text,where,detail,margin"))
        return {QStringLiteral("no header")};
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    QStringList words;
    for (const QString& row : rows) {
        // A plain split at commas is enough for the cells used here. A place such as "page 1, row
        // 1, column 2" breaks into more pieces, but status, item and text come before it and the
        // margin is still the last. The texts themselves must hold no comma.
        const QStringList cells = row.split(u',');
        // A row without an item has an empty second cell, which leaves two spaces in a row:
        // "unexpected  LOT-2026-0001". The tests expect it in just that form.
        words.append(cells.value(0) + u' ' + cells.value(1) + u' ' +
                     (last < 0 ? cells.last() : cells.value(last)));
    }
    return words;
}

// The report's rows as "status item text" words, one a row.
QStringList reportRows(const QString& path)
{
    return reportWords(path, 2);
}

// The report's rows as "status item margin", one a row.
QStringList reportMargins(const QString& path)
{
    return reportWords(path, -1);
}

// Makes PNG images of the items in the folder with varnholt-batch, with the
// options given.
bool makeImages(const QString& settings, const QString& folder, const QByteArray& items,
                const QStringList& options = {})
{
    // The list stays behind as made.txt in the settings folder. Tests that check the images
    // afterwards read their items from it.
    const QString list = QDir(settings).filePath(QStringLiteral("made.txt"));
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly) || file.write(items) != items.size())
        return false;
    // Closing writes out what is still buffered; otherwise the program started next could read an
    // incomplete list.
    file.close();
    return runBatch(settings, QStringList{QStringLiteral("--format"), QStringLiteral("png"),
                                          QStringLiteral("--output"), folder, list} +
                                  options)
               .exitCode == 0;
}

// runTool answers with the bytes "<failed>" when the tool did not succeed, so this comparison is
// the test for success.
bool toolSucceeds(const QString& program, const QStringList& arguments)
{
    return runTool(program, arguments) != QByteArray("<failed>");
}

// Writes the lines to the file, one a line.
bool writeLines(const QString& path, const QStringList& lines)
{
    QFile file(path);
    const QByteArray bytes = (lines.join(u'\n') + u'\n').toUtf8();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// "LOT-2026-0001" ... for the numbers from first to last.
QStringList lots(int first, int last)
{
    QStringList texts;
    // The number is padded with zeros to four digits, so 7 gives "LOT-2026-0007".
    for (int i = first; i <= last; ++i)
        texts.append(QStringLiteral("LOT-2026-%1").arg(i, 4, 10, QLatin1Char('0')));
    return texts;
}

// A folder holding a settings folder, items.txt with lots 1 to 21, and
// sheet.pdf of them on a4-3x7 labels, made by varnholt-batch.
struct LotSheet
{
    // The members are initialised in the order they are declared: root needs work, and the paths
    // need root, so they must not be reordered. The folder goes when the object does, hence it has
    // to outlive each use of the paths.
    QTemporaryDir work;
    QDir root{work.path()};
    QString settings = root.filePath(QStringLiteral("settings"));
    QString items = root.filePath(QStringLiteral("items.txt"));
    QString sheet = root.filePath(QStringLiteral("sheet.pdf"));

    // To be called once before the sheet is used. The steps depend on one another, and the first
    // that fails ends the chain with false.
    bool make()
    {
        return root.mkdir(QStringLiteral("settings")) && writeLines(items, lots(1, 21)) &&
               runBatch(settings, {QStringLiteral("--sheet"), sheet, QStringLiteral("--layout"),
                                   QStringLiteral("a4-3x7"), items})
                       .exitCode == 0;
    }
};

// Findings planted on the labels of a sheet.pdf: "A@1:0" is a code of text A
// on page 1, label 0; "?@1:3" a code there that could not be decoded; "!@2" a
// page 2 that could not be drawn; "A@1:0=2" a code of margin 2.
std::vector<check::Finding> plantedOnLabels(const QStringList& planted)
{
    std::vector<check::Finding> findings;
    // "A@1:0=2" is taken apart from the right: the part behind "=" is the margin 2, the rest
    // "A@1:0" gives the code "A" and the place "1:0", which is page 1, label 0.
    for (const QString& marked : planted) {
        const QString spec = marked.section(u'=', 0, 0);
        const QString code = spec.section(u'@', 0, 0);
        const QString place = spec.section(u'@', 1);
        check::Finding finding;
        finding.page = place.section(u':', 0, 0).toInt();
        // A page that could not be drawn has no labels, so its finding carries the page and the
        // problem, and the parts for label and code are skipped.
        if (code == QLatin1String("!")) {
            finding.problem = QStringLiteral("the page could not be drawn");
            findings.push_back(finding);
            continue;
        }
        finding.label = place.section(u':', 1).toInt();
        // The area follows from the label, 10 apart and 8 wide, so codes on different labels of a
        // page do not overlap.
        finding.area = QRect(finding.label * 10, 0, 8, 8);
        if (code == QLatin1String("?")) {
            finding.problem = QStringLiteral("ChecksumError");
        } else {
            finding.decoded = true;
            finding.data = code.toUtf8();
            // -1 says that no margin was measured, which is not the same as a margin of 0.
            finding.margin = marked.contains(u'=') ? marked.section(u'=', 1).toInt() : -1;
        }
        findings.push_back(finding);
    }
    return findings;
}

} // namespace

// A slot ending in _data fills a table, and the slot of the same name runs once for each row of
// it. The bodies stand below in the order of these declarations.
class TestCodeCheck : public QObject
{
    Q_OBJECT

private slots:
    void classifiesFolders_data();
    void classifiesFolders();
    void labelsNeedACodeEach();
    void findsEveryCodeOfAPage();
    void checksAFolderMadeByTheProgram();
    void checksASheetAndItsScan();
    void reportsMargins_data();
    void reportsMargins();
    void matchesLabels_data();
    void matchesLabels();
    void checksASheetByItsLabels();
    void labelRowsTakeTheirCodesMargins_data();
    void labelRowsTakeTheirCodesMargins();
    void refusesBadSetUps_data();
    void refusesBadSetUps();
    void windowChecksAFolderAgainstItsList();
    void windowMatchesLabelPositions();
    void windowMeasuresMarginsWhenAsked_data();
    void windowMeasuresMarginsWhenAsked();
};

// Items A, B, C; their images A.png, B.png, C.png as a run names them.
void TestCodeCheck::classifiesFolders_data()
{
    QTest::addColumn<QList<PlantedFile>>("files");
    QTest::addColumn<QString>("expected");

    // The three sound files, each holding the text it is named after. The rows combine them with
    // damaged ones.
    const PlantedFile a{QStringLiteral("A.png"), {QStringLiteral("A")}};
    const PlantedFile b{QStringLiteral("B.png"), {QStringLiteral("B")}};
    const PlantedFile c{QStringLiteral("C.png"), {QStringLiteral("C")}};
    QTest::newRow("all there") << QList<PlantedFile>{a, b, c} << "ok ok ok";
    QTest::newRow("one deleted") << QList<PlantedFile>{a, c} << "ok missing ok";
    // Two items suffer from one renamed file. The code of A lies in a file with B's name, and B's
    // own file holds another item's code, so both are wrong and neither is merely missing.
    QTest::newRow("renamed onto another's name")
        << QList<PlantedFile>{{QStringLiteral("B.png"), {QStringLiteral("A")}}, c}
        << "wrong wrong ok";
    // The file yields no text, but its name still belongs to item 2. This is why item 2 is
    // unreadable here and missing in the row where the file is gone. The next row does the same
    // for a file whose code was found but not decoded.
    QTest::newRow("replaced by an empty file")
        << QList<PlantedFile>{a, {QStringLiteral("B.png"), {}}, c} << "ok unreadable ok";
    QTest::newRow("a damaged code in its file")
        << QList<PlantedFile>{a, b, {QStringLiteral("C.png"), {QStringLiteral("?")}}}
        << "ok ok unreadable";
    QTest::newRow("copied under a new name")
        << QList<PlantedFile>{a, {QStringLiteral("A copy.png"), {QStringLiteral("A")}}, b, c}
        << "doubled ok ok";
    QTest::newRow("a code no item has")
        << QList<PlantedFile>{a, b, c, {QStringLiteral("D.png"), {QStringLiteral("D")}}}
        << "ok ok ok unexpected:D";
    // No file bears an item's name here, so the texts decide, and finding each of them is enough.
    // Compare the renamed file above, whose name belongs to another item.
    QTest::newRow("names that are not the items'")
        << QList<PlantedFile>{{QStringLiteral("1.png"), {QStringLiteral("C")}},
                              {QStringLiteral("2.png"), {QStringLiteral("A")}},
                              {QStringLiteral("3.png"), {QStringLiteral("B")}}}
        << "ok ok ok";
    // Neither name nor text leads to an item, so the file gets a row of its own. Its text is
    // empty, which leaves the bare colon.
    QTest::newRow("an unreadable file no item owns")
        << QList<PlantedFile>{a, b, c, {QStringLiteral("x.png"), {}}} << "ok ok ok unreadable:";
}

void TestCodeCheck::classifiesFolders()
{
    QFETCH(QList<PlantedFile>, files);
    QFETCH(QString, expected);
    std::vector<check::Finding> findings;
    const check::Sources sources = folderOf(files, &findings);
    check::Expected items;
    items.texts = QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const check::CheckResult result = check::classify(items, sources, findings);
    QCOMPARE(statuses(result), expected);
    // allOk has to be false also when the three items are fine but a further row reports a stray
    // code or file.
    QCOMPARE(result.allOk(), expected == QLatin1String("ok ok ok"));
}

// On label pages every item is a label of its own: the same text twice needs
// two codes, and in a folder it needs one file.
void TestCodeCheck::labelsNeedACodeEach()
{
    check::Expected items;
    items.texts = QStringList{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B")};
    check::Sources sheet;
    sheet.files.push_back({QStringLiteral("sheet.pdf"), QString(), check::FileKind::Pdf});
    std::vector<check::Finding> findings;
    // One A and one B are planted for the items A, A, B. On the sheet one code satisfies one
    // label, so the second A is missing.
    for (const char* text : {"A", "B"}) {
        check::Finding finding;
        finding.page = 1;
        finding.area = QRect(int(findings.size()) * 400, 0, 300, 300);
        finding.decoded = true;
        finding.data = text;
        findings.push_back(finding);
    }
    QCOMPARE(statuses(check::classify(items, sheet, findings)), QStringLiteral("ok missing ok"));

    std::vector<check::Finding> folderFindings;
    const check::Sources folder = folderOf(
        {{QStringLiteral("A.png"), {QStringLiteral("A")}}, {QStringLiteral("B.png"), {QStringLiteral("B")}}},
        &folderFindings);
    // The same items and codes pass in a folder, where one image serves both items with the same
    // text. The detail of the second A then refers to item 1, whose file it shares.
    const check::CheckResult result = check::classify(items, folder, folderFindings);
    QCOMPARE(statuses(result), QStringLiteral("ok ok ok"));
    QVERIFY(result.allOk());
    QVERIFY(result.rows[1].detail.contains(QStringLiteral("item 1")));
}

// A page of 5 × 7 codes at 300 dpi, as a label sheet prints them: read at
// once, the search misses some; the tiles find every one, each once, in its place.
void TestCodeCheck::findsEveryCodeOfAPage()
{
    // 2480 × 3508 pixels are an A4 page at 300 dpi, and a module is 5 pixels wide.
    constexpr int kWidth = 2480, kHeight = 3508, kColumns = 5, kRows = 7, kModule = 5;
    // One byte for each pixel, rows without padding, 0xFF for white. So findSymbols gets the width
    // once more as the length of a row.
    std::vector<unsigned char> page(std::size_t(kWidth) * kHeight, 0xFF);
    QMap<QByteArray, QPoint> placed;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            encoder::EncodeRequest request;
            request.text = QStringLiteral("https://example.com/label/%1-%2").arg(row).arg(column).toStdString();
            const encoder::Modules modules = encoder::makeModules(request);
            // Codes start 480 pixels apart across and 490 down. The last one starts at x = 60 + 4
            // * 480 = 1980 and y = 80 + 6 * 490 = 3020, inside the page.
            const QPoint origin(60 + column * 480, 80 + row * 490);
            // Paints each dark module as a black square of 5 × 5 pixels: memset fills 5 bytes in
            // one row, and the loop over dy repeats that for 5 rows.
            for (int y = 0; y < modules.width; ++y)
                for (int x = 0; x < modules.width; ++x)
                    if (modules.isDark(x, y))
                        for (int dy = 0; dy < kModule; ++dy)
                            std::memset(&page[std::size_t(origin.y() + y * kModule + dy) * kWidth +
                                              std::size_t(origin.x() + x * kModule)],
                                        0, kModule);
            // Half the code's width in pixels leads from its corner to its centre, the point
            // compared with the area found.
            const int half = modules.width * kModule / 2;
            placed.insert(QByteArray::fromStdString(request.text), origin + QPoint(half, half));
        }
    }
    const std::vector<verify::FoundSymbol> found =
        verify::findSymbols(page.data(), kWidth, kHeight, kWidth);
    // Together with the checks in the loop this proves each code was found exactly once: 35
    // results, each a placed text, none of them twice.
    QCOMPARE(int(found.size()), kColumns * kRows);
    QSet<QByteArray> seen;
    for (const verify::FoundSymbol& symbol : found) {
        QVERIFY2(symbol.decoded, qPrintable(symbol.problem));
        QVERIFY(placed.contains(symbol.data));
        QVERIFY(!seen.contains(symbol.data));
        seen.insert(symbol.data);
        // The centre may be off by less than 20 pixels, the width of four modules. As the codes
        // are 480 and more apart, a place counted from the corner of a tile instead of the page
        // would be noticed.
        QVERIFY((symbol.area.center() - placed[symbol.data]).manhattanLength() < 20);
    }
    // A clip of the page holds only its own codes.
    const QRect firstLabel(0, 0, 480, 560);
    // The clip is 480 wide and 560 high and holds the code that starts at (60, 80). Its neighbours
    // start at x = 540 and y = 570, just outside.
    const std::vector<verify::FoundSymbol> clipped =
        verify::findSymbols(page.data(), kWidth, kHeight, kWidth, firstLabel);
    QCOMPARE(int(clipped.size()), 1);
    QCOMPARE(clipped.front().data, QByteArray("https://example.com/label/0-0"));
}

// A folder of PNG images made by varnholt-batch, then damaged as folders are:
// each fault is reported on its item, and the untouched folder passes.
void TestCodeCheck::checksAFolderMadeByTheProgram()
{
    QTemporaryDir work;
    QDir root(work.path());
    root.mkdir(QStringLiteral("settings"));
    root.mkdir(QStringLiteral("out"));
    const QString settings = root.filePath(QStringLiteral("settings"));
    const QString out = root.filePath(QStringLiteral("out"));
    QVERIFY(makeImages(settings, out, "alpha\nbeta\ngamma\ndelta\nepsilon\nzeta\neta\n"));
    const QString items = QDir(settings).filePath(QStringLiteral("made.txt"));

    const QString report = root.filePath(QStringLiteral("report.csv"));
    // Both runs use these arguments, so the second one writes its report over the first.
    const QStringList check = {QStringLiteral("--check"), out, QStringLiteral("--report"), report, items};
    Outcome clean = runBatch(settings, check);
    QVERIFY2(clean.exitCode == 0, clean.err.constData());
    QCOMPARE(reportRows(report),
             QStringList({"ok 1 alpha", "ok 2 beta", "ok 3 gamma", "ok 4 delta", "ok 5 epsilon",
                          "ok 6 zeta", "ok 7 eta"}));
    QVERIFY(clean.err.contains("7 items: 7 ok"));

    QDir folder(out);
    QVERIFY(folder.remove(QStringLiteral("beta.png")));                     // deleted
    QVERIFY(folder.remove(QStringLiteral("delta.png")));                    // gamma renamed onto delta
    // delta.png had to go first, since the rename fails when a file of the new name exists.
    // Afterwards delta.png holds the code of gamma, and no file holds that of delta.
    QVERIFY(folder.rename(QStringLiteral("gamma.png"), QStringLiteral("delta.png")));
    QFile blank(folder.filePath(QStringLiteral("epsilon.png")));            // replaced by an empty file
    // Truncating leaves a file of no bytes under the old name, which is a different fault from a
    // deleted one.
    QVERIFY(blank.open(QIODevice::WriteOnly | QIODevice::Truncate));
    blank.close();
    QVERIFY(QFile::copy(folder.filePath(QStringLiteral("zeta.png")),       // copied under a new name
                        folder.filePath(QStringLiteral("zeta copy.png"))));
    QFile note(folder.filePath(QStringLiteral("notes.txt")));             // no image at all
    QVERIFY(note.open(QIODevice::WriteOnly));
    note.write("not a picture\n");
    note.close();
    const Outcome damaged = runBatch(settings, check);
    // Exit code 1 says that the check ran and found problems; 0 means all is well, and
    // refusesBadSetUps expects 2 for a check that was refused.
    QCOMPARE(damaged.exitCode, 1);
    // The one rename makes items 3 and 4 wrong, as in classifiesFolders. notes.txt gets no row; it
    // is named in the messages as skipped.
    QCOMPARE(reportRows(report),
             QStringList({"ok 1 alpha", "missing 2 beta", "wrong 3 gamma", "wrong 4 delta",
                          "unreadable 5 epsilon", "doubled 6 zeta", "ok 7 eta"}));
    QVERIFY2(damaged.err.contains("skipped " + QFile::encodeName(note.fileName()) + ": not an image"),
             damaged.err.constData());
    // The counts add up to the items: 2 + 1 + 1 + 2 + 1 = 7. The skipped file is counted apart
    // from them.
    QVERIFY(damaged.err.contains("7 items: 2 ok, 1 missing, 1 unreadable, 2 wrong, 1 doubled; 1 file skipped"));
    QVERIFY2(damaged.err.contains("wrong: item 3 gamma (" + QFile::encodeName(folder.filePath(QStringLiteral("delta.png"))) +
                                  "): its code is in a file of another name; its own file would be named gamma"),
             damaged.err.constData());
}

void TestCodeCheck::reportsMargins_data()
{
    QTest::addColumn<QStringList>("options");  // how the images are made
    QTest::addColumn<QStringList>("removed");  // images deleted before the check
    QTest::addColumn<QStringList>("copied");   // images copied under a new name
    QTest::addColumn<QStringList>("expected"); // "status item margin"

    QTest::newRow("sharp black on white") << QStringList() << QStringList() << QStringList()
                                          << QStringList{"ok 1 2", "ok 2 2", "ok 3 2"};
    // The margin does not touch the status: codes with a margin of 0 are still read, so their
    // items are ok.
    QTest::newRow("pale foreground")
        << QStringList{"--foreground", "#999999", "--stress", "0"} << QStringList()
        << QStringList() << QStringList{"ok 1 0", "ok 2 0", "ok 3 0"};
    // beta has no code to measure, so its margin is empty and the words end in a space. For gamma
    // the image and its copy are alike, and the row shows the margin both have.
    QTest::newRow("missing and doubled") << QStringList() << QStringList{"beta.png"}
                                         << QStringList{"gamma.png"}
                                         << QStringList{"ok 1 2", "missing 2 ", "doubled 3 2"};
}

// Each code the check reads gets its margin under print damage in the report.
void TestCodeCheck::reportsMargins()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, copied);
    QFETCH(QStringList, expected);
    QTemporaryDir work;
    QDir root(work.path());
    QVERIFY(root.mkdir(QStringLiteral("settings")) && root.mkdir(QStringLiteral("out")));
    const QString settings = root.filePath(QStringLiteral("settings"));
    QDir out(root.filePath(QStringLiteral("out")));
    QVERIFY(makeImages(settings, out.path(), "alpha\nbeta\ngamma\n", options));
    for (const QString& name : removed)
        QVERIFY(out.remove(name));
    for (const QString& name : copied)
        QVERIFY(QFile::copy(out.filePath(name), out.filePath(QStringLiteral("copy of ") + name)));

    const QString report = root.filePath(QStringLiteral("report.csv"));
    // The exit code is not compared here, because the row with a deleted and a copied image
    // rightly gives a failure. The report is what counts.
    runBatch(settings, {QStringLiteral("--check"), out.path(), QStringLiteral("--report"), report,
                        QDir(settings).filePath(QStringLiteral("made.txt"))});
    QCOMPARE(reportMargins(report), expected);
}

// A sheet of 21 labels checked as a PDF, then printed and scanned: drawn at
// 200 dpi, turned 2 degrees, blurred and saved as JPEG. Every code is found.
void TestCodeCheck::checksASheetAndItsScan()
{
    LotSheet made;
    QVERIFY(made.make());
    const QDir& root = made.root;
    const QString& settings = made.settings;
    const QString& items = made.items;
    const QString& sheet = made.sheet;
    // The sheet is read as a PDF first, so that a fault in the sheet itself is not taken for one
    // of the scan.
    const Outcome pdf = runBatch(settings, {QStringLiteral("--check"), sheet, items});
    QVERIFY2(pdf.exitCode == 0, pdf.err.constData());
    QVERIFY(pdf.err.contains("21 items: 21 ok"));

    const QString page = root.filePath(QStringLiteral("page"));
    // With -singlefile the tool adds no page number to the name, so the image is page.png, the
    // name the next step asks for.
    QVERIFY(toolSucceeds(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"),
                                                 QStringLiteral("-gray"), QStringLiteral("-png"),
                                                 QStringLiteral("-singlefile"), sheet, page}));
    const QString scan = root.filePath(QStringLiteral("scan.jpg"));
    // The background has to be set before the rotation, which fills the new corners with it.
    QVERIFY(toolSucceeds(QStringLiteral("convert"),
                    {page + QStringLiteral(".png"), QStringLiteral("-background"), QStringLiteral("white"),
                     QStringLiteral("-rotate"), QStringLiteral("2"), QStringLiteral("-blur"),
                     QStringLiteral("0x0.8"), QStringLiteral("-quality"), QStringLiteral("85"), scan}));
    const QString report = root.filePath(QStringLiteral("scan.csv"));
    const Outcome scanned = runBatch(settings, {QStringLiteral("--check"), scan,
                                                QStringLiteral("--report"), report, items});
    QVERIFY2(scanned.exitCode == 0, scanned.err.constData());
    QCOMPARE(reportRows(report).filter(QStringLiteral("ok ")).size(), 21);
    // Label by label: the turned scan's codes still lie on their own labels.
    const Outcome byLabels =
        runBatch(settings, {QStringLiteral("--check"), scan, QStringLiteral("--layout"),
                            QStringLiteral("a4-3x7"), QStringLiteral("--report"), report, items});
    QVERIFY2(byLabels.exitCode == 0, byLabels.err.constData());
    QCOMPARE(reportRows(report).filter(QStringLiteral("ok ")).size(), 21);

    // The same scan against a list with one more item and one fewer.
    QFile other(items);
    // Opening for writing empties items.txt, which the checks above have finished with. The new
    // list runs from lot 2 to lot 22, again 21 items.
    QVERIFY(other.open(QIODevice::WriteOnly));
    for (int i = 2; i <= 22; ++i)
        other.write(QStringLiteral("LOT-2026-%1\n").arg(i, 4, 10, QLatin1Char('0')).toUtf8());
    other.close();
    const Outcome differs = runBatch(settings, {QStringLiteral("--check"), scan,
                                                QStringLiteral("--report"), report, items});
    QCOMPARE(differs.exitCode, 1);
    const QStringList rows = reportRows(report);
    // Lot 22 is item 21 of the new list and has no code on the scan. Lot 1 is on the scan but in
    // no item, so its row has no number and shows two spaces.
    QVERIFY(rows.contains(QStringLiteral("missing 21 LOT-2026-0022")));
    QVERIFY(rows.contains(QStringLiteral("unexpected  LOT-2026-0001")));
}

// Codes held against the labels of an a4-3x7 sheet (labels 0 to 20 a page,
// row by row): each label must hold the item the sheet run puts there.
void TestCodeCheck::matchesLabels_data()
{
    // startAt counts labels from 1, the planted labels count from 0. With three columns, label 5
    // is row 5 / 3 + 1 = 2, column 5 % 3 + 1 = 3.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("startAt");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QStringList>("planted");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("detail"); // in the first row that is not ok; empty: none

    const QStringList abc{"A", "B", "C"};
    QTest::newRow("each in its place") << abc << 1 << 1 << QStringList{"A@1:0", "B@1:1", "C@1:2"}
                                       << "ok ok ok" << QString();
    QTest::newRow("two swapped")
        << abc << 1 << 1 << QStringList{"B@1:0", "A@1:1", "C@1:2"} << "wrong wrong ok"
        << "page 1, row 1, column 1 holds the code of item 2 (B); its code is on page 1, row 1, "
           "column 2, where item 2 belongs";
    QTest::newRow("an empty label") << abc << 1 << 1 << QStringList{"A@1:0", "C@1:2"}
                                    << "ok missing ok" << "page 1, row 1, column 2 is empty";
    QTest::newRow("a code that cannot be read")
        << abc << 1 << 1 << QStringList{"A@1:0", "?@1:1", "C@1:2"} << "ok unreadable ok"
        << "the code on page 1, row 1, column 2 cannot be read: ChecksumError";
    QTest::newRow("also where no item belongs")
        << abc << 1 << 1 << QStringList{"A@1:0", "B@1:1", "C@1:2", "A@1:5"} << "doubled ok ok"
        << "its code is also on page 1, row 2, column 3, where no item belongs";
    QTest::newRow("a text no item has")
        << abc << 1 << 1 << QStringList{"A@1:0", "B@1:1", "C@1:2", "D@1:3"}
        << "ok ok ok unexpected:D" << "no item has this text";
    // One wrong code gives two rows: item 2 is wrong because its label holds another text, and the
    // text D gets a row of its own as unexpected.
    QTest::newRow("another text on an item's label")
        << abc << 1 << 1 << QStringList{"A@1:0", "D@1:1", "C@1:2"}
        << "ok wrong ok unexpected:D"
        << "page 1, row 1, column 2 holds the code of a text no item has (D)";
    // Start 3 with two copies puts A on the labels 2 and 3 and B on 4 and 5, counted from 0.
    QTest::newRow("from label 3, two copies each")
        << QStringList{"A", "B"} << 3 << 2 << QStringList{"A@1:2", "A@1:3", "B@1:4", "B@1:5"}
        << "ok ok" << QString();
    // One copy on its label does not make up for the other: item A is missing because label 3, row
    // 2, column 1, is empty.
    QTest::newRow("a copy missing")
        << QStringList{"A", "B"} << 3 << 2 << QStringList{"A@1:2", "B@1:4", "B@1:5"}
        << "missing ok" << "page 1, row 2, column 1 is empty";
    // Starting at label 3, A belongs on label 2 and B on label 3, counted from 0. Both codes were
    // read, but on the labels 0 and 1, so the items are wrong and not missing.
    QTest::newRow("placed as if from label 1")
        << QStringList{"A", "B"} << 3 << 1 << QStringList{"A@1:0", "B@1:1"} << "wrong wrong"
        << "page 1, row 1, column 3 is empty; its code is on page 1, row 1, column 1, where no "
           "item belongs";
    QTest::newRow("the same text twice needs both labels")
        << QStringList{"A", "A", "B"} << 1 << 1 << QStringList{"A@1:0", "B@1:2"}
        << "ok missing ok" << "page 1, row 1, column 2 is empty";
    // Label 21 is the last of the page, so A fills it and B goes on to the first label of page 2.
    QTest::newRow("on to a second page")
        << QStringList{"A", "B"} << 21 << 1 << QStringList{"A@1:20", "B@2:0"} << "ok ok"
        << QString();
    // The page that failed has a row of its own without an item. B, which belongs on that page, is
    // reported as missing as well.
    QTest::newRow("a second page that could not be drawn")
        << QStringList{"A", "B"} << 21 << 1 << QStringList{"A@1:20", "!@2"}
        << "ok missing unreadable:" << "page 2, row 1, column 1 is empty";
}

void TestCodeCheck::matchesLabels()
{
    QFETCH(QStringList, texts);
    QFETCH(int, startAt);
    QFETCH(int, copies);
    QFETCH(QStringList, planted);
    QFETCH(QString, expected);
    QFETCH(QString, detail);

    sheet::SheetOptions options;
    QVERIFY(sheet::presetLayout(QStringLiteral("a4-3x7"), &options.layout));
    options.startAt = startAt;
    options.copies = copies;
    check::Sources sources;
    sources.files.push_back({QStringLiteral("sheet.pdf"), QString(), check::FileKind::Pdf});
    check::Expected items;
    items.texts = texts;
    const check::CheckResult result =
        check::classifyByLabels(items, sources, plantedOnLabels(planted), options);
    QCOMPARE(statuses(result), expected);
    // An empty detail marks the rows of the table in which all is well. A new row with a problem
    // must therefore name its detail, or this comparison fails.
    QCOMPARE(result.allOk(), detail.isEmpty());
    for (const check::CheckRow& row : result.rows) {
        if (row.status == Status::Ok)
            continue;
        // The expected detail is the beginning of the row's, which may say more. The loop stops
        // after the first row that is not ok, so later problems are covered by the statuses alone.
        QVERIFY2(row.detail.startsWith(detail), qPrintable(row.detail));
        QVERIFY2(row.where.startsWith(QStringLiteral("sheet.pdf, page ")), qPrintable(row.where));
        break;
    }
}

void TestCodeCheck::labelRowsTakeTheirCodesMargins_data()
{
    QTest::addColumn<QStringList>("planted");
    QTest::addColumn<QString>("expected"); // each row's margin; - for none

    QTest::newRow("each its own") << QStringList{"A@1:0=2", "B@1:1=1", "C@1:2=0"} << "2 1 0";
    // A is read twice, on its own label with margin 2 and on label 5 with margin 0. Its row shows
    // the 0, so the weaker of the codes is not hidden.
    QTest::newRow("doubled: the lowest")
        << QStringList{"A@1:0=2", "A@1:5=0", "B@1:1=1", "C@1:2=2"} << "0 1 2";
    // Label 2 belongs to C but holds D with margin 1. The margin goes to the row of D and not to
    // that of C, which has no code of its own and shows a dash, as does B with its undecoded one.
    QTest::newRow("none without a code read")
        << QStringList{"A@1:0=2", "?@1:1", "D@1:2=1"} << "2 - - 1";
    // Without "=" plantedOnLabels leaves the margin at -1, and a row below 0 is shown as a dash.
    QTest::newRow("not asked for") << QStringList{"A@1:0", "B@1:1", "C@1:2"} << "- - -";
}

// A row's margin is the lowest of its own text's codes, wherever they lie.
void TestCodeCheck::labelRowsTakeTheirCodesMargins()
{
    QFETCH(QStringList, planted);
    QFETCH(QString, expected);

    sheet::SheetOptions options;
    QVERIFY(sheet::presetLayout(QStringLiteral("a4-3x7"), &options.layout));
    check::Sources sources;
    sources.files.push_back({QStringLiteral("sheet.pdf"), QString(), check::FileKind::Pdf});
    check::Expected items;
    items.texts = QStringList{"A", "B", "C"};
    const check::CheckResult result =
        check::classifyByLabels(items, sources, plantedOnLabels(planted), options);
    QStringList margins;
    for (const check::CheckRow& row : result.rows)
        margins.append(row.margin < 0 ? QStringLiteral("-") : QString::number(row.margin));
    QCOMPARE(margins.join(u' '), expected);
}

// Sheets made by the program: one of 21 lots, the same with lots 2 and 5
// swapped, checked against the lots in order by their labels; and one from
// label 17 with two copies each, which a check from label 1 finds misplaced.
void TestCodeCheck::checksASheetByItsLabels()
{
    LotSheet made;
    QVERIFY(made.make());
    const QDir& root = made.root;
    const QString& settings = made.settings;
    const QString& items = made.items;
    const QString& sheet = made.sheet;
    QStringList texts = lots(1, 21);
    // Indexes count from 0, so this swaps lots 2 and 5. Their labels are row 1, column 2 and row
    // 2, column 2.
    texts.swapItemsAt(1, 4);
    const QString swappedItems = root.filePath(QStringLiteral("swapped.txt"));
    QVERIFY(writeLines(swappedItems, texts));
    const QString swapped = root.filePath(QStringLiteral("swapped.pdf"));
    QCOMPARE(runBatch(settings, {QStringLiteral("--sheet"), swapped, QStringLiteral("--layout"),
                                 QStringLiteral("a4-3x7"), swappedItems})
                 .exitCode,
             0);

    const QStringList byLabels{QStringLiteral("--layout"), QStringLiteral("a4-3x7")};
    const Outcome clean =
        runBatch(settings, QStringList{QStringLiteral("--check"), sheet} + byLabels + QStringList{items});
    QVERIFY2(clean.exitCode == 0, clean.err.constData());
    QVERIFY(clean.err.contains("21 items: 21 ok"));

    // Every code is there, so only the labels tell the swap.
    QCOMPARE(runBatch(settings, {QStringLiteral("--check"), swapped, items}).exitCode, 0);
    const QString report = root.filePath(QStringLiteral("report.csv"));
    const Outcome misplaced =
        runBatch(settings, QStringList{QStringLiteral("--check"), swapped, QStringLiteral("--report"),
                                       report} +
                               byLabels + QStringList{items});
    QCOMPARE(misplaced.exitCode, 1);
    QVERIFY2(misplaced.err.contains("21 items: 19 ok, 2 wrong"), misplaced.err.constData());
    // A misplaced item names two places, its own label and the one where its code was found. The
    // detail then says what each of them holds or expects.
    QVERIFY2(misplaced.err.contains(
                 "wrong: item 2 LOT-2026-0002 (" + QFile::encodeName(swapped) +
                 ", page 1, row 1, column 2; " + QFile::encodeName(swapped) +
                 ", page 1, row 2, column 2): page 1, row 1, column 2 holds the code of item 5 "
                 "(LOT-2026-0005); its code is on page 1, row 2, column 2, where item 5 belongs"),
             misplaced.err.constData());
    QVERIFY2(misplaced.err.contains("wrong: item 5 LOT-2026-0005 (" + QFile::encodeName(swapped) +
                                    ", page 1, row 2, column 2; "),
             misplaced.err.constData());
    const QStringList rows = reportRows(report);
    QCOMPARE(rows.filter(QStringLiteral("ok ")).size(), 19);
    QVERIFY(rows.contains(QStringLiteral("wrong 2 LOT-2026-0002")));
    QVERIFY(rows.contains(QStringLiteral("wrong 5 LOT-2026-0005")));

    // From label 17 with two copies: 9 lots on two pages.
    const QString nine = root.filePath(QStringLiteral("nine.txt"));
    QVERIFY(writeLines(nine, lots(1, 9)));
    const QString later = root.filePath(QStringLiteral("later.pdf"));
    // 9 lots with two copies fill 18 labels. From label 17 on the first page has room for 5, and
    // the other 13 go on the second.
    const QStringList from17{QStringLiteral("--layout"), QStringLiteral("a4-3x7"),
                            QStringLiteral("--start-at"), QStringLiteral("17"),
                            QStringLiteral("--copies"), QStringLiteral("2")};
    QCOMPARE(runBatch(settings, QStringList{QStringLiteral("--sheet"), later} + from17 + QStringList{nine})
                 .exitCode,
             0);
    // The check has to be given the same start and copies as the sheet, since it works out from
    // them which item each label should hold.
    const Outcome same =
        runBatch(settings, QStringList{QStringLiteral("--check"), later} + from17 + QStringList{nine});
    QVERIFY2(same.exitCode == 0, same.err.constData());
    QVERIFY(same.err.contains("9 items: 9 ok"));
    // Without the start and the copies the check expects lot 1 on label 1. That label is empty and
    // the code lies further on, so the item is wrong.
    const Outcome shifted = runBatch(
        settings, QStringList{QStringLiteral("--check"), later} + byLabels + QStringList{nine});
    QCOMPARE(shifted.exitCode, 1);
    QVERIFY2(shifted.err.contains("wrong: item 1 LOT-2026-0001"), shifted.err.constData());
}

void TestCodeCheck::refusesBadSetUps_data()
{
    // "@" in the arguments stands for the test's own folder and is replaced before the run. The
    // second column is what the program gets on its standard input.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");

    QTest::newRow("no such path") << QStringList{"--check", "@/nowhere"} << QByteArray("a\n")
                                  << "does not exist";
    QTest::newRow("no items") << QStringList{"--check", "@"} << QByteArray()
                              << "no items to check against";
    // Writing the report would destroy the list it was checked against, so the program must refuse
    // before it opens the file.
    QTest::newRow("report over an input")
        << QStringList{"--check", "@", "--report", "@/items.txt", "@/items.txt"} << QByteArray()
        << "is also an input";
    QTest::newRow("dpi without check") << QStringList{"--check-dpi", "300", "--output", "@"}
                                       << QByteArray("a\n") << "--check-dpi belongs to --check";
    QTest::newRow("dpi out of range") << QStringList{"--check", "@", "--check-dpi", "20"}
                                      << QByteArray("a\n") << "--check-dpi";
    QTest::newRow("cut guides with check")
        << QStringList{"--check", "@", "--layout", "a4-3x7", "--cut-guides"} << QByteArray("a\n")
        << "--cut-guides belongs to --sheet FILE.pdf";
    // 3 × 7 makes 21 labels, so 22 is the first start that does not exist.
    QTest::newRow("start label beyond the layout")
        << QStringList{"--check", "@", "--layout", "a4-3x7", "--start-at", "22"}
        << QByteArray("a\n") << "--start-at: the layout a4-3x7 has labels 1 to 21, not 22";
}

void TestCodeCheck::refusesBadSetUps()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    QTemporaryDir work;
    QFile items(work.filePath(QStringLiteral("items.txt")));
    QVERIFY(items.open(QIODevice::WriteOnly));
    items.write("a\n");
    items.close();
    for (QString& argument : arguments)
        argument.replace(u'@', work.path());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VARNHOLT_SETTINGS_DIR"), work.path());
    process.setProcessEnvironment(environment);
    process.start(kProgram, arguments);
    process.write(input);
    // Closing the channel tells the program that its input has ended; otherwise it could wait for
    // more until the time is up. An empty input is then an empty list.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(kRunBound));
    QCOMPARE(process.exitCode(), 2);
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(err.contains(message.toUtf8()), err.constData());
    QVERIFY(QFile::exists(items.fileName()));
    // The two bytes are the "a\n" written above. The size shows that a refused run has left the
    // list alone, also where the report was to go over it.
    QCOMPARE(QFile(items.fileName()).size(), qint64(2));
}

// File ▸ Check Codes… holds a folder against the window's list: the counts,
// the problems in a table (double-click opens the file), the report saved.
void TestCodeCheck::windowChecksAFolderAgainstItsList()
{
    QTemporaryDir settings;
    QTemporaryDir images;
    // omega is made but is not in the window's list, and delta is in the list but was not made.
    // With beta.png deleted this gives two missing items and one unexpected code.
    QVERIFY(makeImages(settings.path(), images.path(), "alpha\nbeta\ngamma\nomega\n"));
    QVERIFY(QFile::remove(QDir(images.path()).filePath(QStringLiteral("beta.png"))));

    WindowFixture w;
    w.form->items->append(QStringList{QStringLiteral("alpha"), QStringLiteral("beta"),
                                      QStringLiteral("gamma"), QStringLiteral("delta")});
    // The answers are queued before the action is triggered, because the dialogs open while
    // trigger runs. They are taken in order: the first dialog answer serves the choice of files,
    // the second the result.
    w.env.platform.folderAnswers.enqueue(images.path());
    w.env.platform.dialogAnswers.enqueue([](QDialog& dialog) {
        auto* check = child<QDialogButtonBox>(dialog, QString())->button(QDialogButtonBox::Ok);
        if (check->isEnabled())
            return false; // nothing chosen yet: Check must wait
        child<QPushButton>(dialog, QStringLiteral("checkAddFolder"))->click();
        // Accepts the dialog if adding the folder has enabled the button. If not, the dialog is
        // cancelled, no result follows, and the comparison of the summary fails.
        return check->isEnabled();
    });
    const QString report = QDir(settings.path()).filePath(QStringLiteral("check.csv"));
    w.env.platform.saveAnswer.enqueue(report);
    QString summary;
    QStringList problems;
    w.env.platform.dialogAnswers.enqueue([&](QDialog& dialog) {
        summary = child<QLabel>(dialog, QStringLiteral("checkSummary"))->text();
        auto* table = child<QTableWidget>(dialog, QStringLiteral("checkProblems"));
        for (int row = 0; row < table->rowCount(); ++row)
            problems.append(table->item(row, 0)->text() + u' ' + table->item(row, 1)->text());
        // Emits the table's signal itself in place of a mouse event. Row 2 is the unexpected
        // omega, so omega.png is the file that must be opened.
        emit table->cellDoubleClicked(2, 0);
        child<QPushButton>(dialog, QStringLiteral("checkSaveReport"))->click();
        return false;
    });
    w.trigger("actionCheckCodes");
    QCOMPARE(summary, QStringLiteral("4 items: 2 ok, 2 missing; 1 unexpected code."));
    // The table lists the problems alone, while the saved report below also has the rows that are
    // ok. The last entry ends in a space, as an unexpected code has no item number.
    QCOMPARE(problems, QStringList({"missing 2", "missing 4", "unexpected "}));
    QCOMPARE(w.env.platform.texts(ScriptedPlatform::Kind::OpenDocument),
             QStringList{QDir(images.path()).filePath(QStringLiteral("omega.png"))});
    QCOMPARE(reportRows(report), QStringList({"ok 1 alpha", "missing 2 beta", "ok 3 gamma",
                                              "missing 4 delta", "unexpected  omega"}));
}

// Check Codes… with "Match label positions" ticked holds a sheet against the
// Print Sheet layout the window stored: two swapped lots are wrong, each at its
// place; unticked, every code is found and all is well.
void TestCodeCheck::windowMatchesLabelPositions()
{
    QTemporaryDir work;
    const QString list = work.filePath(QStringLiteral("swapped.txt"));
    QStringList texts = lots(1, 6);
    // Swaps lots 1 and 4. Started at label 2, the sheet therefore has lot 4 on label 2 and lot 1
    // on label 5.
    texts.swapItemsAt(0, 3);
    QVERIFY(writeLines(list, texts));
    const QString swapped = work.filePath(QStringLiteral("swapped.pdf"));
    QCOMPARE(runBatch(work.path(), {QStringLiteral("--sheet"), swapped, QStringLiteral("--layout"),
                                    QStringLiteral("a4-4x6"), QStringLiteral("--start-at"),
                                    QStringLiteral("2"), list})
                 .exitCode,
             0);

    WindowFixture w;
    // The stored options are read, changed in layout and start, and stored again, so the number of
    // copies stays as it was. The caption of the box is expected to say "1 copy".
    sheet::SheetOptions stored = sheet::storedSheetOptions();
    QVERIFY(sheet::presetLayout(QStringLiteral("a4-4x6"), &stored.layout));
    stored.startAt = 2;
    sheet::storeSheetOptions(stored);
    w.form->items->append(lots(1, 6));
    // The same window checks the same file twice, first without the labels and then with them, so
    // the box is the one thing that differs.
    for (const bool match : {false, true}) {
        w.env.platform.fileAnswers.enqueue({swapped});
        w.env.platform.dialogAnswers.enqueue([match](QDialog& dialog) {
            auto* box = child<QCheckBox>(dialog, QStringLiteral("checkMatchLabels"));
            // The caption has to show the stored layout, and the box has to come up unticked in
            // both rounds. If not, the dialog is cancelled and the summary stays empty.
            if (!box->text().contains(QStringLiteral("a4-4x6, from label 2, 1 copy")) ||
                box->isChecked())
                return false;
            box->setChecked(match);
            child<QPushButton>(dialog, QStringLiteral("checkAddFiles"))->click();
            return true;
        });
        QString summary;
        QStringList problems;
        w.env.platform.dialogAnswers.enqueue([&](QDialog& dialog) {
            summary = child<QLabel>(dialog, QStringLiteral("checkSummary"))->text();
            auto* table = child<QTableWidget>(dialog, QStringLiteral("checkProblems"));
            for (int row = 0; row < table->rowCount(); ++row)
                problems.append(table->item(row, 0)->text() + u' ' + table->item(row, 1)->text() +
                                u' ' + table->item(row, 3)->text());
            return false;
        });
        w.trigger("actionCheckCodes");
        // All six texts are on the sheet, so without the labels the swap does not count as a
        // problem.
        if (!match) {
            QCOMPARE(summary, QStringLiteral("6 items: 6 ok."));
            continue;
        }
        QCOMPARE(summary, QStringLiteral("6 items: 4 ok, 2 wrong."));
        QCOMPARE(problems.size(), 2);
        // Label 2 is row 1, column 2 of 4 × 6; item 4 went on label 5, row 2, column 1.
        QVERIFY2(problems[0].startsWith(QStringLiteral("wrong 1 ")) &&
                     problems[0].contains(QStringLiteral("swapped.pdf, page 1, row 1, column 2")),
                 qPrintable(problems[0]));
        QVERIFY2(problems[1].startsWith(QStringLiteral("wrong 4 ")) &&
                     problems[1].contains(QStringLiteral("page 1, row 2, column 1")),
                 qPrintable(problems[1]));
    }
}

void TestCodeCheck::windowMeasuresMarginsWhenAsked_data()
{
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QStringList>("expected"); // "status item margin"

    // The images are the same in both rows, so the margins in the report depend on the box alone.
    // gamma has no image, and its margin stays empty even when margins are asked for.
    QTest::newRow("not asked: the column stays empty")
        << false << QStringList({"ok 1 ", "ok 2 ", "missing 3 "});
    QTest::newRow("asked: each code read has its margin")
        << true << QStringList({"ok 1 2", "ok 2 2", "missing 3 "});
}

// The margins cost most of the window's check, so they are measured only when the
// dialog asks for them; the saved report then has them.
void TestCodeCheck::windowMeasuresMarginsWhenAsked()
{
    QFETCH(bool, asked);
    QFETCH(QStringList, expected);
    QTemporaryDir settings;
    QTemporaryDir images;
    QVERIFY(makeImages(settings.path(), images.path(), "alpha\nbeta\n"));

    WindowFixture w;
    w.form->items->append(
        QStringList{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
    w.env.platform.folderAnswers.enqueue(images.path());
    w.env.platform.dialogAnswers.enqueue([asked](QDialog& dialog) {
        auto* box = child<QCheckBox>(dialog, QStringLiteral("checkMeasureMargins"));
        // The box has to be off when the dialog opens. If it is on, the dialog is cancelled and no
        // report is written for the comparison at the end.
        if (box->isChecked())
            return false; // off unless asked
        box->setChecked(asked);
        child<QPushButton>(dialog, QStringLiteral("checkAddFolder"))->click();
        return true;
    });
    const QString report = QDir(settings.path()).filePath(QStringLiteral("check.csv"));
    w.env.platform.saveAnswer.enqueue(report);
    // The result dialog is used just to save the report, to the path queued above; then it is
    // closed.
    w.env.platform.dialogAnswers.enqueue([](QDialog& dialog) {
        child<QPushButton>(dialog, QStringLiteral("checkSaveReport"))->click();
        return false;
    });
    w.trigger("actionCheckCodes");
    // Reads the file the window saved with the same helper as the reports of varnholt-batch, so
    // both must have the same header and columns.
    QCOMPARE(reportMargins(report), expected);
}

QTEST_MAIN(TestCodeCheck)
#include "test_code_check.moc"
