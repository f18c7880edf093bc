// Sheets of label products and custom layouts made by varnholt-batch, read
// back as a user would check them: pages rendered at 300 dpi by pdftoppm,
// each label cut out where the product's template puts it and read by zbarimg.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kProgram = QStringLiteral(VARNHOLT_BATCH_PATH);
constexpr double kDpi = 300;
constexpr double kPoint = 25.4 / 72;

struct Grid
{
    int nx;
    int ny;
    double x0;
    double y0;
    double dx;
    double dy;
    double width;
    double height;

    int count() const { return nx * ny; }
    QRectF label(int index) const
    {
        return QRectF(x0 + (index % nx) * dx, y0 + (index / nx) * dy, width, height);
    }
};

// What a label of a page holds: the text its code reads as, or nothing.
struct Expected
{
    QStringList contents; // one per label of the sheet, in order; empty: a blank label
    Grid grid;
};

QStringList numbered(int count)
{
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts.append(QStringLiteral("BOX-%1").arg(i, 3, 10, QLatin1Char('0')));
    return texts;
}

// The labels' contents when the first code goes on label `startAt` and each
// text takes `copies` labels, to the end of the last page.
QStringList slotsFor(const QStringList& texts, int startAt, int copies, int perPage)
{
    QStringList contents(startAt - 1);
    for (const QString& text : texts)
        for (int c = 0; c < copies; ++c)
            contents.append(text);
    while (contents.size() % perPage != 0)
        contents.append(QString());
    return contents;
}

} // namespace

Q_DECLARE_METATYPE(Expected)

class TestLabelSheets : public QObject
{
    Q_OBJECT

private slots:
    void everyCodeInItsLabel_data();
    void everyCodeInItsLabel();
};

void TestLabelSheets::everyCodeInItsLabel_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<Expected>("expected");

    // Avery L7160 equals 7160: 3 × 7 labels of 181.4 × 108 pt from 21.2, 43.9 pt.
    const Grid avery{
        3,           7, 21.2 * kPoint, 43.9 * kPoint, 187.2 * kPoint, 108 * kPoint, 181.4 * kPoint,
        108 * kPoint};
    const QStringList fifty = numbered(50);
    QTest::newRow("50 items on Avery L7160 from label 8, twice each")
        << QStringList{"--layout", "Avery L7160", "--start-at", "8", "--copies", "2"} << fifty
        << Expected{slotsFor(fifty, 8, 2, avery.count()), avery};

    const Grid custom{3, 4, 10, 15, 65, 60, 60, 50};
    const QStringList ten = numbered(10);
    QTest::newRow("a custom layout on US Letter, cut guides")
        << QStringList{"--layout", "custom", "--page",       "letter",     "--columns", "3",
                       "--rows",   "4",      "--label-size", "60x50",      "--margins", "10x15",
                       "--gaps",   "5x10",   "--cut-guides", "--start-at", "3"}
        << ten << Expected{slotsFor(ten, 3, 1, custom.count()), custom};
}

void TestLabelSheets::everyCodeInItsLabel()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, texts);
    QFETCH(Expected, expected);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("settings")));
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VARNHOLT_SETTINGS_DIR"), dir.filePath("settings"));
    environment.remove(QStringLiteral("VARNHOLT_LABEL_TEMPLATES"));
    program.setProcessEnvironment(environment);
    program.start(kProgram, QStringList{"--sheet", pdf, "--quiet"} + arguments);
    QVERIFY(program.waitForStarted());
    program.write((texts.join(u'\n') + u'\n').toUtf8());
    program.closeWriteChannel();
    QVERIFY(program.waitForFinished(120000));
    QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());

    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-gray"),
                  QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("page"))});
    QVERIFY(render.waitForFinished(120000));
    QCOMPARE(render.exitCode(), 0);
    QStringList pages =
        QDir(dir.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
    const int perPage = expected.grid.count();
    QCOMPARE(pages.size(), expected.contents.size() / perPage);

    // Every label cut out; the blank ones checked here, the others read by
    // one call of zbarimg, one line per file in the order given.
    const double pixelsPerMm = kDpi / 25.4;
    QStringList crops;
    QStringList wanted;
    for (int page = 0; page < pages.size(); ++page) {
        const QImage image(dir.filePath(pages[page]));
        QVERIFY(!image.isNull());
        for (int label = 0; label < perPage; ++label) {
            // The label less a third of a millimetre at its edges, where the
            // cut guides run.
            const QRectF mm = expected.grid.label(label).adjusted(0.3, 0.3, -0.3, -0.3);
            const QRect pixels(
                QPoint(int(mm.left() * pixelsPerMm), int(mm.top() * pixelsPerMm)),
                QPoint(int(mm.right() * pixelsPerMm) - 1, int(mm.bottom() * pixelsPerMm) - 1));
            const QImage cut = image.copy(pixels).convertToFormat(QImage::Format_Grayscale8);
            const QString& text = expected.contents[page * perPage + label];
            if (text.isEmpty()) {
                // A label before the start, or after the last code: untouched.
                bool blank = true;
                for (int y = 0; y < cut.height() && blank; ++y) {
                    const uchar* row = cut.constScanLine(y);
                    for (int x = 0; x < cut.width() && blank; ++x)
                        blank = row[x] >= 128;
                }
                QVERIFY2(blank, qPrintable(QStringLiteral("page %1, label %2 should be blank")
                                               .arg(page + 1)
                                               .arg(label + 1)));
                continue;
            }
            crops.append(dir.filePath(QStringLiteral("p%1-l%2.png").arg(page + 1).arg(label + 1)));
            QVERIFY(cut.save(crops.last()));
            wanted.append(text);
        }
    }
    QCOMPARE(wanted.size(), texts.size() * (expected.contents.count(texts.first())));
    QProcess read;
    read.start(QStringLiteral("zbarimg"),
               QStringList{QStringLiteral("--raw"), QStringLiteral("-q")} + crops);
    QVERIFY(read.waitForFinished(120000));
    const QStringList found =
        QString::fromUtf8(read.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(found, wanted);
}

QTEST_GUILESS_MAIN(TestLabelSheets)
#include "test_label_sheets.moc"
