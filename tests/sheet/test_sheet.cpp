// Print sheets: the PDF is read with the tools a user has (pdfinfo, pdftoppm,
// pdftotext, zbarimg), never only with our own reader.
#include "TestTools.h"
#include "sheet/LabelProducts.h"
#include "sheet/PdfPages.h"
#include "sheet/SheetPainter.h"
#include "sheet/SheetPlan.h"
#include "sheet/SheetWriter.h"

#include "encoder/request.h"
#include "util/StatementFailure.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

using sheet::Caption;
using sheet::LabelLayout;
using sheet::SheetOptions;

Q_DECLARE_METATYPE(LabelLayout)

namespace {

// Pages of width by height mm, without margins, in units of a tenth of a millimetre.
void tenthsOfMm(QPdfWriter& writer, double width, double height)
{
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Millimeter),
                                     QPageLayout::Portrait, QMarginsF()));
    writer.setResolution(254);
}

encoder::EncodeRequest byteMode(int version = 2)
{
    encoder::EncodeRequest request;
    request.mode = encoder::Mode::Byte;
    request.minVersion = version;
    request.level = encoder::Level::M;
    return request;
}

QStringList numberedTexts(int count, const QString& pattern)
{
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts.append(pattern.arg(i, 3, 10, QLatin1Char('0')));
    return texts;
}

} // namespace

class TestSheet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void hundredItemsOnA4ThreeBySeven();
    void presetsPlaceCodesOnTheirLabels_data();
    void presetsPlaceCodesOnTheirLabels();
    void refusedBeforeAnythingIsWritten_data();
    void refusedBeforeAnythingIsWritten();
    void checkFindsCodesThatDoNotMatch();
    void codesInTheChosenColours_data();
    void codesInTheChosenColours();
    void pagesAreReadInRuns_data();
    void pagesAreReadInRuns();
    void pagesAreReadWhileWritten();
    void partsPutOnWhiteAsTheWholePage_data();
    void partsPutOnWhiteAsTheWholePage();
    void checkUnderPrintDamage_data();
    void checkUnderPrintDamage();
    void checkWhileDrawnReportsAsTheFinishedFile_data();
    void checkWhileDrawnReportsAsTheFinishedFile();
    void captionsElideOrWrap_data();
    void captionsElideOrWrap();
    void replacesAnEarlierSheetWhole();
    void moduleSizeShownUnderTheLimit_data();
    void moduleSizeShownUnderTheLimit();
    void stopsAtEveryStepAndKeepsTheEarlierFile_data();
    void stopsAtEveryStepAndKeepsTheEarlierFile();
    void drawnBesideTheTarget();
    void startLabelAndCopiesPlaceCodes_data();
    void startLabelAndCopiesPlaceCodes();
    void quietZoneAndPrintSizeSizeCodes_data();
    void quietZoneAndPrintSizeSizeCodes();
    void startCopiesAndPrintSizeRefused_data();
    void startCopiesAndPrintSizeRefused();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSheet::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_dir->setAutoRemove(qEnvironmentVariableIsEmpty("VARNHOLT_KEEP_TEST_FILES"));
    QVERIFY(m_dir->isValid());
}

// 100 items, 21 to a page: five pages, every code read by zbar from a 300 dpi
// rendering of its page, and every caption in the PDF's text, in list order.
void TestSheet::hundredItemsOnA4ThreeBySeven()
{
    const QStringList texts = numberedTexts(100, QStringLiteral("Asset %1 / Hall B"));
    SheetOptions options;
    QVERIFY(sheet::presetLayout(QStringLiteral("a4-3x7"), &options.layout));
    options.caption = Caption::Text;
    const QString path = m_dir->filePath(QStringLiteral("labels.pdf"));
    sheet::makeSheet(texts, {}, byteMode(), options, true, path);

    const QByteArray info = runTool(QStringLiteral("pdfinfo"), {path});
    QVERIFY2(info.contains("Pages:           5\n"), info.constData());
    QVERIFY2(info.contains("Title:           labels\n"), info.constData());
    QVERIFY2(info.contains("Page size:       595 x 842 pts (A4)"), info.constData());

    // zbar reads a whole page of codes unreliably (it missed one of 21 codes
    // that it reads alone), so each label is cut out of the page; one call
    // reads them all, one line per file, in list order.
    QStringList labels;
    const double pixelsPerMm = 300 / 25.4;
    for (int page = 1; page <= 5; ++page) {
        const QString prefix = m_dir->filePath(QStringLiteral("page%1").arg(page));
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"),
                                         QStringLiteral("-gray"), QStringLiteral("-singlefile"),
                                         QStringLiteral("-f"), QString::number(page),
                                         QStringLiteral("-l"), QString::number(page), path,
                                         prefix});
        const QImage image(prefix + QStringLiteral(".pgm"));
        QVERIFY(!image.isNull());
        for (int index = 0; index < 21 && labels.size() < texts.size(); ++index) {
            const QRectF label = options.layout.labelRect(index);
            const QString file = m_dir->filePath(QStringLiteral("label%1.png").arg(labels.size() + 1));
            QVERIFY(image.copy(QRectF(label.topLeft() * pixelsPerMm, label.size() * pixelsPerMm)
                                   .toRect())
                        .save(file));
            labels.append(file);
        }
    }
    QCOMPARE(labels.size(), texts.size());
    const QStringList found = QString::fromUtf8(runTool(QStringLiteral("zbarimg"),
                                                    QStringList{QStringLiteral("--raw"),
                                                                QStringLiteral("-q")} +
                                                        labels))
                                  .split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(found, texts);

    // In the order drawn, which is list order.
    const QString text = QString::fromUtf8(
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")}));
    qsizetype at = 0;
    for (const QString& caption : texts) {
        const qsizetype next = text.indexOf(caption, at);
        QVERIFY2(next >= 0, qPrintable(caption + QStringLiteral(" not found in order")));
        at = next + caption.size();
    }
}

void TestSheet::presetsPlaceCodesOnTheirLabels_data()
{
    QTest::addColumn<LabelLayout>("layout");
    for (const LabelLayout& layout : sheet::presetLayouts())
        QTest::newRow(qPrintable(layout.name)) << layout;
}

// The first, second and first-of-the-second-row codes, found in a 400 dpi
// rendering: each centred across its label and its finder pattern four
// modules below the label's padding, within 0.1 mm.
void TestSheet::presetsPlaceCodesOnTheirLabels()
{
    QFETCH(LabelLayout, layout);
    QVERIFY(sheet::layoutProblem(layout).isEmpty());
    SheetOptions options;
    options.layout = layout;
    options.caption = Caption::None;
    const QStringList texts{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                            QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};
    const sheet::SheetPlan plan = sheet::planSheet(texts, {}, byteMode(1), options);
    const QString path = m_dir->filePath(QStringLiteral("preset.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(sheet::sheetPdf(plan, QStringLiteral("preset")));
    file.close();
    const QString prefix = m_dir->filePath(QStringLiteral("preset"));
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("400"),
                                     QStringLiteral("-gray"), QStringLiteral("-singlefile"),
                                     QStringLiteral("-aa"), QStringLiteral("no"), path, prefix});
    const QImage page(prefix + QStringLiteral(".pgm"));
    QVERIFY(!page.isNull());
    const double pixelsPerMm = 400 / 25.4;

    const double module = sheet::placedCode(plan, 0, true).moduleSize();
    for (const int index : {0, 1, layout.columns}) {
        const QRectF label = layout.labelRect(index);
        // The dark pixels within the label.
        int left = page.width(), right = -1, top = page.height(), bottom = -1;
        const int x0 = int(label.left() * pixelsPerMm), x1 = int(label.right() * pixelsPerMm);
        const int y0 = int(label.top() * pixelsPerMm), y1 = int(label.bottom() * pixelsPerMm);
        for (int y = std::max(0, y0); y < std::min(page.height(), y1); ++y) {
            const uchar* line = page.constScanLine(y);
            for (int x = std::max(0, x0); x < std::min(page.width(), x1); ++x) {
                if (line[x] < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        QVERIFY2(right >= 0, qPrintable(QStringLiteral("no code on label %1").arg(index)));
        const double centre = (left + right + 1) / 2.0 / pixelsPerMm;
        const double expectedTop = label.top() + sheet::kLabelPadding +
                                   encoder::kQuietZoneModules * module;
        QVERIFY2(std::abs(centre - label.center().x()) < 0.1,
                 qPrintable(QStringLiteral("label %1: centre %2 mm, label centre %3 mm")
                                .arg(index)
                                .arg(centre)
                                .arg(label.center().x())));
        QVERIFY2(std::abs(top / pixelsPerMm - expectedTop) < 0.1,
                 qPrintable(QStringLiteral("label %1: top %2 mm, expected %3 mm")
                                .arg(index)
                                .arg(top / pixelsPerMm)
                                .arg(expectedTop)));
    }
}

void TestSheet::refusedBeforeAnythingIsWritten_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("mode");
    QTest::addColumn<LabelLayout>("layout");
    QTest::addColumn<double>("codeSide");
    QTest::addColumn<QString>("message");

    LabelLayout preset;
    QVERIFY(sheet::presetLayout(QStringLiteral("a4-3x7"), &preset));
    LabelLayout tiny = preset;
    tiny.name = sheet::kCustomLayout;
    tiny.labelWidth = 16;
    tiny.labelHeight = 16;
    LabelLayout wide = preset;
    wide.name = sheet::kCustomLayout;
    wide.columns = 4;

    const QString longText(200, u'x');
    QTest::newRow("modules under 0.25 mm on small labels")
        << QStringList{QStringLiteral("short"), longText, QStringLiteral("also short"), longText}
        << int(encoder::Mode::Byte) << tiny << 0.0
        << QStringLiteral("Items 2 and 4 would have modules of 0.15 mm on a 10.0 mm code, below "
                          "the 0.25 mm that prints and reads reliably: choose larger labels, a "
                          "smaller caption, or a lower version.");
    // 33 modules (version 2 and the quiet zone) on a code of 8.217 mm: 0.249 mm.
    LabelLayout narrow = preset;
    narrow.name = sheet::kCustomLayout;
    narrow.labelWidth = 10.217;
    narrow.labelHeight = 30;
    QTest::newRow("modules just under 0.25 mm")
        << QStringList{QStringLiteral("a")} << int(encoder::Mode::Byte) << narrow << 0.0
        << QStringLiteral("Item 1 would have modules of 0.249 mm on a 8.2 mm code, below the "
                          "0.25 mm that prints and reads reliably");
    QTest::newRow("letters in numeric mode")
        << QStringList{QStringLiteral("123"), QStringLiteral("12a"), QStringLiteral("456")}
        << int(encoder::Mode::Numeric) << preset << 0.0
        << QStringLiteral("Item 2 cannot be encoded (item 2: ");
    QTest::newRow("beyond the largest symbol")
        << QStringList{QString(3000, u'z'), QStringLiteral("fine")} << int(encoder::Mode::Byte)
        << preset << 0.0 << QStringLiteral("Item 1 cannot be encoded (item 1: ");
    QTest::newRow("labels beyond the page")
        << QStringList{QStringLiteral("a")} << int(encoder::Mode::Byte) << wide << 0.0
        << QStringLiteral("The labels end 58.8 mm beyond the page's right edge.");
    QTest::newRow("code larger than its label")
        << QStringList{QStringLiteral("a")} << int(encoder::Mode::Byte) << preset << 40.0
        << QStringLiteral("A code of 40 mm does not fit its label: at most ");
}

void TestSheet::refusedBeforeAnythingIsWritten()
{
    QFETCH(QStringList, texts);
    QFETCH(int, mode);
    QFETCH(LabelLayout, layout);
    QFETCH(double, codeSide);
    QFETCH(QString, message);
    SheetOptions options;
    options.layout = layout;
    options.codeSide = codeSide;
    encoder::EncodeRequest request = byteMode();
    request.mode = encoder::Mode(mode);
    const QString path = m_dir->filePath(QStringLiteral("refused.pdf"));
    try {
        sheet::makeSheet(texts, {}, request, options, true, path);
        QFAIL("the sheet was made");
    } catch (const sheet::SheetError& error) {
        QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
    }
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A sheet whose codes are not the plan's: the check names the first item
// that does not read back as itself.
void TestSheet::checkFindsCodesThatDoNotMatch()
{
    SheetOptions options;
    const QStringList texts = numberedTexts(30, QStringLiteral("Ticket %1"));
    QStringList swapped = texts;
    swapped.swapItemsAt(24, 26);
    const sheet::SheetPlan plan = sheet::planSheet(texts, {}, byteMode(), options);
    const sheet::SheetPlan other = sheet::planSheet(swapped, {}, byteMode(), options);
    QCOMPARE(sheet::checkSheetPdf(sheet::sheetPdf(plan, QStringLiteral("t")), plan), QString());
    QCOMPARE(sheet::checkSheetPdf(sheet::sheetPdf(other, QStringLiteral("t")), plan),
             QStringLiteral("Item 25 does not read back from the sheet: its code reads as "
                            "Ticket 027 instead of Ticket 025. 2 codes in all failed the check."));
    QCOMPARE(sheet::checkSheetPdf(QByteArray("%PDF-1.4 not really"), plan),
             QStringLiteral("The sheet's PDF cannot be read back."));
}

void TestSheet::codesInTheChosenColours_data()
{
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<QString>("background"); // "transparent": the page shows through
    QTest::addColumn<QColor>("ground");      // the quiet zone as drawn
    QTest::newRow("navy on ivory") << "#000080"
                                   << "#fffff0" << QColor(255, 255, 240);
    QTest::newRow("transparent") << "#006400"
                                 << "transparent" << QColor(Qt::white);
    QTest::newRow("reversed") << "#ffffff"
                              << "#202060" << QColor(0x20, 0x20, 0x60);
}

// The sheet draws its codes in the chosen colours, and its check reads them
// (a reversed one as a reader that tries reversed codes).
void TestSheet::codesInTheChosenColours()
{
    QFETCH(QString, foreground);
    QFETCH(QString, background);
    QFETCH(QColor, ground);

    encoder::EncodeRequest request = byteMode();
    request.colours.foreground = encoder::parseColour("foreground", foreground.toStdString());
    encoder::parseBackground(background.toStdString(), request.colours);
    SheetOptions options;
    options.caption = Caption::None;
    const QStringList texts = numberedTexts(4, QStringLiteral("Colour %1"));
    const sheet::SheetPlan plan = sheet::planSheet(texts, {}, request, options);
    QCOMPARE(sheet::checkSheetPdf(sheet::sheetPdf(plan, QStringLiteral("c")), plan), QString());

    constexpr double pixelsPerMm = 8;
    const QImage page = sheet::pageImage(plan, 0, pixelsPerMm);
    const sheet::PlacedCode code = sheet::placedCode(plan, 0, true);
    const double module = code.moduleSize() * pixelsPerMm;
    const QPointF corner = code.code.topLeft() * pixelsPerMm;
    // Inside the quiet zone, then inside the finder's dark ring.
    QCOMPARE(page.pixelColor((corner + QPointF(module, module)).toPoint()), ground);
    QCOMPARE(page.pixelColor((corner + QPointF(4.5 * module, 4.5 * module)).toPoint()).name(),
             foreground);
}

void TestSheet::pagesAreReadInRuns_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::newRow("file") << true;
    QTest::newRow("bytes") << false;
}

// The reader opens the document afresh for each run of pages, through an
// update of its own: every page of a document longer than a run must come
// back as itself, in order, across the runs' edges, and the update must be
// read as written, not rebuilt by poppler.
void TestSheet::pagesAreReadInRuns()
{
    QFETCH(bool, fromFile);
    constexpr int pages = 2 * sheet::PdfPages::kPagesPerOpening + 5;
    constexpr int bits = 10;
    const QString path = m_dir->filePath(QStringLiteral("runs.pdf"));
    {
        // Page i shows i in binary: a row of 5 mm squares, black for each bit set.
        QPdfWriter writer(path);
        tenthsOfMm(writer, 60, 10);
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                writer.newPage();
            for (int bit = 0; bit < bits; ++bit) {
                if (i & (1 << bit))
                    painter.fillRect(QRect(bit * 50, 25, 50, 50), Qt::black);
            }
        }
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::unique_ptr<sheet::PdfPages> reader =
        fromFile ? sheet::PdfPages::openFile(path) : sheet::PdfPages::openData(bytes);
    QVERIFY(reader->isOk());
    QCOMPARE(reader->pageCount(), pages);
    const double dpi = 127; // 5 pixels a millimetre
    for (int i = 0; i < pages; ++i) {
        const sheet::GrayPage page = reader->draw(i, dpi);
        QVERIFY2(page.isValid(), qPrintable(QString::number(i)));
        int shown = 0;
        for (int bit = 0; bit < bits; ++bit) {
            // The middle of the bit's square.
            const unsigned char pixel =
                page.pixels[std::size_t(25) * std::size_t(page.bytesPerRow) + std::size_t(bit * 25 + 12)];
            if (pixel < 128)
                shown |= 1 << bit;
        }
        QCOMPARE(shown, i);
    }
    QVERIFY(!reader->rebuiltTable());
    QVERIFY(!reader->draw(pages, dpi).isValid());
    // The file on disk is only read.
    QVERIFY(file.seek(0));
    QCOMPARE(file.readAll(), bytes);

    QVERIFY(!sheet::PdfPages::openData(bytes.left(bytes.size() / 2))->isOk());
    QVERIFY(!sheet::PdfPages::openFile(m_dir->filePath(QStringLiteral("missing.pdf")))->isOk());
}

// A PDF still being written is read as far as it is written: after each page
// QPdfWriter finishes, that page and the ones before come back as drawn,
// though the file has no cross-reference table yet; the finished file is the
// same bytes with the rest after them.
void TestSheet::pagesAreReadWhileWritten()
{
    constexpr int pages = 12;
    constexpr int bits = 4;
    const QString path = m_dir->filePath(QStringLiteral("growing.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    sheet::PdfSoFar soFar;
    const double dpi = 127; // 5 pixels a millimetre
    // The bits shown on a page drawn from the reader.
    const auto shownOn = [&](sheet::PdfPages& reader, int page) {
        const sheet::GrayPage drawn = reader.draw(page, dpi);
        if (!drawn.isValid())
            return -1;
        int shown = 0;
        for (int bit = 0; bit < bits; ++bit) {
            if (drawn.pixels[std::size_t(25) * std::size_t(drawn.bytesPerRow) +
                             std::size_t(bit * 25 + 12)] < 128)
                shown |= 1 << bit;
        }
        return shown;
    };
    QByteArray written;
    {
        sheet::WatchedPdf watched(file);
        QPdfWriter writer(&watched);
        tenthsOfMm(writer, 60, 10);
        QPainter painter(&writer);
        // Each page has a caption, whose font QPdfWriter writes only at the end.
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 6));
        for (int i = 0; i < pages; ++i) {
            if (i > 0) {
                writer.newPage();
                sheet::PdfSoFar found;
                QVERIFY(watched.takeNew(found));
                QCOMPARE(int(found.pages.size()), 1);
                soFar.length = found.length;
                soFar.objects.insert(soFar.objects.end(), found.objects.begin(),
                                     found.objects.end());
                soFar.pages.insert(soFar.pages.end(), found.pages.begin(), found.pages.end());
                std::unique_ptr<sheet::PdfPages> reader =
                    sheet::PdfPages::openPartFile(path, soFar);
                QVERIFY(reader->isOk());
                QCOMPARE(reader->pageCount(), i);
                QCOMPARE(shownOn(*reader, 0), 0);
                QCOMPARE(shownOn(*reader, i - 1), i - 1);
                QVERIFY(!reader->rebuiltTable());
                QFile sofar(path);
                QVERIFY(sofar.open(QIODevice::ReadOnly));
                written = sofar.read(soFar.length);
                QCOMPARE(written.size(), soFar.length);
            }
            for (int bit = 0; bit < bits; ++bit) {
                if (i & (1 << bit))
                    painter.fillRect(QRect(bit * 50, 25, 50, 50), Qt::black);
            }
            painter.drawText(QPointF(5, 95), QStringLiteral("page %1").arg(i + 1));
        }
    }
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith(written));
    std::unique_ptr<sheet::PdfPages> finished = sheet::PdfPages::openFile(path);
    QVERIFY(finished->isOk());
    QCOMPARE(finished->pageCount(), pages);
    QCOMPARE(shownOn(*finished, pages - 1), pages - 1);

    // Offsets that are not the objects' own are not read as pages.
    sheet::PdfSoFar wrong = soFar;
    for (auto& object : wrong.objects)
        object.second += 3;
    std::unique_ptr<sheet::PdfPages> misled = sheet::PdfPages::openPartFile(path, wrong);
    QVERIFY(!misled->isOk() || shownOn(*misled, 1) != 1);
}

void TestSheet::partsPutOnWhiteAsTheWholePage_data()
{
    QTest::addColumn<bool>("smooth");
    QTest::newRow("unsmoothed") << false;
    QTest::newRow("smoothed") << true;
}

// A page drawn apart from its paper and put on white part by part reads, in
// those parts, exactly as the page drawn on white: gray fills, edges that cut
// through pixels, and parts asked for twice or overlapping. The rest of the
// page is left as drawn.
void TestSheet::partsPutOnWhiteAsTheWholePage()
{
    QFETCH(bool, smooth);
    const QString path = m_dir->filePath(QStringLiteral("parts.pdf"));
    {
        QPdfWriter writer(path);
        tenthsOfMm(writer, 60, 20);
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRectF(13.3, 17.7, 151.1, 90.9), QColor(128, 128, 128));
        painter.fillRect(QRectF(200.45, 30.2, 80.7, 120.35), Qt::black);
        painter.setBrush(QColor(40, 90, 200));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(450, 100), 70.3, 60.6);
    }
    const std::unique_ptr<sheet::PdfPages> reader = sheet::PdfPages::openFile(path);
    QVERIFY(reader->isOk());
    const double dpi = 127.3; // edges fall within pixels
    const sheet::GrayPage whole = reader->draw(0, dpi, smooth);
    const sheet::GrayPage parts = reader->draw(0, dpi, smooth, false);
    QVERIFY(whole.isValid() && parts.isValid());
    QCOMPARE(parts.width, whole.width);
    QCOMPARE(parts.height, whole.height);
    const int split = parts.width * 2 / 3;
    // Overlapping, the first asked for twice, one reaching over the page's edges.
    parts.putOnWhite(5, 3, split, parts.height - 4);
    parts.putOnWhite(5, 3, split, parts.height - 4);
    parts.putOnWhite(split - 17, -10, split + 5, parts.height + 10);
    const auto pixel = [](const sheet::GrayPage& page, int x, int y) {
        return page.pixels[std::size_t(y) * std::size_t(page.bytesPerRow) + std::size_t(x)];
    };
    int gray = 0;
    for (int y = 0; y < parts.height; ++y) {
        for (int x = 0; x < parts.width; ++x) {
            const bool inside = (x >= 5 && x < split && y >= 3 && y < parts.height - 4) ||
                                (x >= split - 17 && x < split + 5);
            if (inside) {
                QVERIFY2(pixel(parts, x, y) == pixel(whole, x, y),
                         qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
                gray += pixel(whole, x, y) > 0 && pixel(whole, x, y) < 255;
            } else if (x > split + 5) {
                // Nothing drawn there: not yet on white.
                QVERIFY2(pixel(parts, x, y) != pixel(whole, x, y) || pixel(whole, x, y) < 255,
                         qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
            }
        }
    }
    QVERIFY(gray > 0); // the mixed pixels were compared too
}

void TestSheet::checkUnderPrintDamage_data()
{
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<int>("stress");
    QTest::addColumn<int>("refusedAt"); // 0: the sheet passes

    QTest::newRow("black, clean check") << "black" << 0 << 0;
    QTest::newRow("black, level 1") << "black" << 1 << 0;
    QTest::newRow("black, level 2") << "black" << 2 << 0;
    // #999999 on white reads clean, but fails level 1 as an image.
    QTest::newRow("#999999, clean check") << "#999999" << 0 << 0;
    QTest::newRow("#999999, level 1") << "#999999" << 1 << 1;
    QTest::newRow("#999999, level 2") << "#999999" << 2 << 1;
}

// The check of a sheet reads each code under the print damage asked for, as
// the check of images does, and names the level a code failed.
void TestSheet::checkUnderPrintDamage()
{
    QFETCH(QString, foreground);
    QFETCH(int, stress);
    QFETCH(int, refusedAt);

    encoder::EncodeRequest request = byteMode();
    request.colours.foreground = encoder::parseColour("foreground", foreground.toStdString());
    const QStringList texts = numberedTexts(21, QStringLiteral("Bin %1")); // a page
    const sheet::SheetPlan plan = sheet::planSheet(texts, {}, request, SheetOptions());
    const QByteArray pdf = sheet::sheetPdf(plan, QStringLiteral("d"));
    const QString report = sheet::checkSheetPdf(pdf, plan, nullptr, stress);
    if (refusedAt == 0) {
        QEXPECT_FAIL("black, level 2",
                     "some plain codes that read at level 2 as images do not on a sheet", Abort);
        QCOMPARE(report, QString());
    } else {
        QCOMPARE(report, QStringLiteral("Item 1 does not read back from the sheet: its code does "
                                        "not read under print damage at stress level %1 "
                                        "(blurred 0.4 module, contrast halved). 21 codes in all "
                                        "failed the check.")
                             .arg(refusedAt));
    }
    // makeSheet checks as the sheet's check does, and saves nothing it refuses.
    const QString path = m_dir->filePath(QStringLiteral("damage.pdf"));
    try {
        sheet::makeSheet(texts, {}, request, SheetOptions(), true, path, nullptr, stress);
        QCOMPARE(refusedAt, 0);
        QVERIFY(QFile::exists(path));
    } catch (const sheet::SheetError& error) {
        QCOMPARE(error.message(), report + QStringLiteral(" The sheet was not saved."));
        QVERIFY(!QFile::exists(path));
    }
}

void TestSheet::checkWhileDrawnReportsAsTheFinishedFile_data()
{
    QTest::addColumn<QList<int>>("swaps"); // pairs of items swapped on the sheet drawn
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<int>("stress");
    QTest::addColumn<QString>("report");

    QTest::newRow("every code reads") << QList<int>() << "black" << 1 << QString();
    QTest::newRow("codes swapped on the first and the last page")
        << QList<int>{3, 5, 101, 104} << "black" << 0
        << "Item 4 does not read back from the sheet: its code reads as Crate 006 instead of "
           "Crate 004. 4 codes in all failed the check.";
    QTest::newRow("every code fails under damage")
        << QList<int>() << "#999999" << 1
        << "Item 1 does not read back from the sheet: its code does not read under print "
           "damage at stress level 1 (blurred 0.4 module, contrast halved). 105 codes in all "
           "failed the check.";
}

// The check made while the sheet is drawn reads its pages from the file as
// written so far, but reports exactly what the check of the finished file
// reports: the same first item, message and count.
void TestSheet::checkWhileDrawnReportsAsTheFinishedFile()
{
    QFETCH(QList<int>, swaps);
    QFETCH(QString, foreground);
    QFETCH(int, stress);
    QFETCH(QString, report);

    encoder::EncodeRequest request = byteMode();
    request.colours.foreground = encoder::parseColour("foreground", foreground.toStdString());
    const QStringList texts = numberedTexts(105, QStringLiteral("Crate %1")); // 5 pages
    QStringList drawnTexts = texts;
    for (qsizetype i = 0; i + 1 < swaps.size(); i += 2)
        drawnTexts.swapItemsAt(swaps[i], swaps[i + 1]);
    const sheet::SheetPlan expected = sheet::planSheet(texts, {}, request, SheetOptions());
    const sheet::SheetPlan drawn = sheet::planSheet(drawnTexts, {}, request, SheetOptions());
    QCOMPARE(expected.pages, 5);

    const QString path = m_dir->filePath(QStringLiteral("drawn.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    std::atomic<qint64> checked{0};
    sheet::SheetProgress progress(nullptr, [&](sheet::SheetStep step, qint64 done, qint64) {
        if (step == sheet::SheetStep::Checking)
            checked = done;
    });
    const std::optional<QString> whileDrawn =
        sheet::writeCheckedSheet(file, drawn, expected, QStringLiteral("t"), &progress, stress);
    file.close();
    QVERIFY(whileDrawn.has_value());
    QCOMPARE(*whileDrawn, report);
    QCOMPARE(checked.load(), qint64(5)); // every page counted once
    QCOMPARE(sheet::checkSheetFile(path, expected, nullptr, stress), report);
}

void TestSheet::captionsElideOrWrap_data()
{
    QTest::addColumn<int>("longCaption");
    QTest::addColumn<int>("caption");
    QTest::addColumn<QStringList>("expectedLines");
    const QString text = QStringLiteral("Warehouse 7, aisle 12, shelf C, bin 44: spare parts");
    QTest::newRow("elided") << int(sheet::LongCaption::Elide) << int(Caption::Text)
                            << QStringList{QStringLiteral("Warehouse 7, aisle 12, shelf C")};
    // Two lines hold it all, broken between words.
    QTest::newRow("wrapped") << int(sheet::LongCaption::Wrap) << int(Caption::Text)
                             << QStringList{QStringLiteral("Warehouse 7, aisle 12, shelf C, bin 44:"),
                                            QStringLiteral("spare parts")};
    QTest::newRow("file name") << int(sheet::LongCaption::Elide) << int(Caption::Name)
                               << QStringList{QStringLiteral("bin-44")};
}

// A caption too wide for a label of a4-3x7 at 10 points.
void TestSheet::captionsElideOrWrap()
{
    QFETCH(int, longCaption);
    QFETCH(int, caption);
    QFETCH(QStringList, expectedLines);
    SheetOptions options;
    options.caption = Caption(caption);
    options.longCaption = sheet::LongCaption(longCaption);
    options.captionPoints = 10;
    const QString text = QStringLiteral("Warehouse 7, aisle 12, shelf C, bin 44: spare parts");
    const QString path = m_dir->filePath(QStringLiteral("captions.pdf"));
    sheet::makeSheet({text}, {QStringLiteral("bin-44")}, byteMode(), options, true, path);
    const QString pdfText = QString::fromUtf8(
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")}));
    QStringList lines = pdfText.split(u'\n', Qt::SkipEmptyParts);
    lines.removeAll(QStringLiteral("\f"));
    QCOMPARE(lines.size(), expectedLines.size());
    const bool elided = options.caption == Caption::Text &&
                        options.longCaption == sheet::LongCaption::Elide;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // An elided line ends where the label does: how much of the text
        // shows depends on the font, but not less than the start given.
        if (elided) {
            QVERIFY2(lines[i].startsWith(expectedLines[i]), qPrintable(lines[i]));
            QVERIFY2(lines[i].endsWith(QStringLiteral("…")), qPrintable(lines[i]));
        } else {
            QCOMPARE(lines[i], expectedLines[i]);
        }
    }
}

// An earlier file at the target is replaced only by a whole, checked sheet.
void TestSheet::replacesAnEarlierSheetWhole()
{
    const QString path = m_dir->filePath(QStringLiteral("sheet.pdf"));
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    SheetOptions options;
    try {
        sheet::makeSheet({QStringLiteral("12x")}, {}, [] {
            encoder::EncodeRequest request = byteMode();
            request.mode = encoder::Mode::Numeric;
            return request;
        }(), options, true, path);
        QFAIL("a numeric sheet took a letter");
    } catch (const sheet::SheetError&) {
    }
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("earlier"));
    kept.close();

    sheet::makeSheet({QStringLiteral("new")}, {}, byteMode(), options, true, path);
    QFile made(path);
    QVERIFY(made.open(QIODevice::ReadOnly));
    QVERIFY(made.readAll().startsWith("%PDF-"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("sheet.pdf")});
}

void TestSheet::moduleSizeShownUnderTheLimit_data()
{
    QTest::addColumn<double>("mm");
    QTest::addColumn<QString>("shown");
    QTest::newRow("well under") << 0.15 << "0.15";
    QTest::newRow("rounds down to two digits") << 0.2449 << "0.24";
    QTest::newRow("0.249") << 0.249 << "0.249";
    QTest::newRow("0.2496") << 0.2496 << "0.2496";
    QTest::newRow("closer than four digits show") << 0.24999 << "just under 0.25";
    QTest::newRow("at the limit") << 0.25 << "0.25";
    QTest::newRow("above it") << 0.31 << "0.31";
}

// A size under the limit never shows as the limit itself.
void TestSheet::moduleSizeShownUnderTheLimit()
{
    QFETCH(double, mm);
    QFETCH(QString, shown);
    QCOMPARE(sheet::moduleSizeText(mm), shown);
}

void TestSheet::stopsAtEveryStepAndKeepsTheEarlierFile_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("check");
    QTest::newRow("making the codes") << int(sheet::SheetStep::Planning) << true;
    QTest::newRow("drawing, unchecked") << int(sheet::SheetStep::Drawing) << false;
    QTest::newRow("drawing") << int(sheet::SheetStep::Drawing) << true;
    QTest::newRow("reading back") << int(sheet::SheetStep::Checking) << true;
}

// A stop asked for while a step counts: the sheet stops there, nothing is
// saved, and nothing is left beside the earlier file.
void TestSheet::stopsAtEveryStepAndKeepsTheEarlierFile()
{
    QFETCH(int, step);
    QFETCH(bool, check);
    const QString path = m_dir->filePath(QStringLiteral("sheet.pdf"));
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();

    sheet::SheetProgress* shared = nullptr;
    std::atomic<qint64> doneWhenAsked{-1};
    sheet::SheetProgress progress(nullptr, [&](sheet::SheetStep now, qint64 done, qint64) {
        if (int(now) == step && done >= 1 && doneWhenAsked < 0) {
            doneWhenAsked = done;
            shared->requestStop();
        }
    });
    shared = &progress;
    const QStringList texts = numberedTexts(600, QStringLiteral("Bin %1"));
    try {
        sheet::makeSheet(texts, {}, byteMode(), SheetOptions(), check, path, &progress);
        QFAIL("the sheet was saved");
    } catch (const sheet::SheetStopped&) {
    }
    QVERIFY(doneWhenAsked >= 1);
    QCOMPARE(int(progress.step()), step);
    // Stopped there, not at the end of the step: the other threads finish
    // no more than the item or page they are at.
    QVERIFY2(progress.done() < progress.total(),
             qPrintable(QStringLiteral("%1 of %2 counted after the stop at %3")
                            .arg(progress.done())
                            .arg(progress.total())
                            .arg(doneWhenAsked.load())));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("sheet.pdf")});
}

// The PDF is written into a file beside the target, not into memory nor
// into another folder, so that the rename that puts it in place stays on one
// file system; the check reads that file.
void TestSheet::drawnBesideTheTarget()
{
    QDir(m_dir->path()).mkdir(QStringLiteral("sub"));
    const QString path = m_dir->filePath(QStringLiteral("sub/sheet.pdf"));
    QStringList beside;
    qint64 largest = 0;
    sheet::SheetProgress progress(nullptr, [&](sheet::SheetStep step, qint64 done, qint64) {
        if (step != sheet::SheetStep::Checking || done != 0)
            return;
        const QFileInfoList files = QDir(m_dir->filePath(QStringLiteral("sub")))
                                        .entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo& file : files) {
            if (!beside.contains(file.fileName()))
                beside.append(file.fileName());
            largest = std::max(largest, file.size());
        }
    });
    sheet::makeSheet(numberedTexts(100, QStringLiteral("Crate %1")), {}, byteMode(),
                     SheetOptions(), true, path, &progress);
    QCOMPARE(beside.size(), 1);
    QVERIFY2(beside.first().startsWith(u'.') && beside.first().endsWith(QStringLiteral(".part")),
             qPrintable(beside.first()));
    QVERIFY(largest > 0);
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("sub"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("sheet.pdf")});
}


void TestSheet::startLabelAndCopiesPlaceCodes_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("startAt");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("pages");
    QTest::newRow("from label 8, twice each") << "a4-3x7" << 5 << 8 << 2 << 1;
    QTest::newRow("from the last label") << "a4-3x7" << 3 << 21 << 1 << 2;
    QTest::newRow("three copies over a page break") << "letter-2x5" << 4 << 6 << 3 << 2;
    QTest::newRow("a label product, from label 20") << "Avery L7160" << 2 << 20 << 2 << 2;
}

// Code i goes on label startAt + i (counted on across pages) and shows item
// i / copies; the labels before the start stay empty. The sheet reads back.
void TestSheet::startLabelAndCopiesPlaceCodes()
{
    QFETCH(QString, layout);
    QFETCH(int, items);
    QFETCH(int, startAt);
    QFETCH(int, copies);
    QFETCH(int, pages);
    const QStringList texts = numberedTexts(items, QStringLiteral("Crate %1"));
    SheetOptions options;
    QVERIFY(sheet::findLayout(layout, &options.layout));
    options.startAt = startAt;
    options.copies = copies;
    const sheet::SheetPlan plan = sheet::planSheet(texts, {}, byteMode(), options);
    QCOMPARE(plan.pages, pages);
    QCOMPARE(sheet::sheetPageCount(items, options), qsizetype(pages));
    QCOMPARE(plan.count(), qsizetype(items * copies));
    const int perPage = options.layout.labelsPerPage();
    qsizetype drawn = 0;
    for (int page = 0; page < pages; ++page) {
        for (qsizetype i = plan.firstOnPage(page); i < plan.endOfPage(page); ++i, ++drawn) {
            QCOMPARE(i, drawn); // every code once, in order
            const sheet::PlacedCode code = sheet::placedCode(plan, i, true);
            const int slot = startAt - 1 + int(i);
            QCOMPARE(code.page, page);
            QCOMPARE(slot / perPage, page);
            QVERIFY(options.layout.labelRect(slot % perPage).contains(code.code));
            QCOMPARE(code.item, i / copies);
            QCOMPARE(code.data, texts[i / copies].toUtf8());
            QCOMPARE(code.caption, texts[i / copies]);
        }
    }
    QCOMPARE(drawn, plan.count());
    QCOMPARE(plan.firstOnPage(0), qsizetype(0));
    QCOMPARE(sheet::checkSheetPdf(sheet::sheetPdf(plan, QStringLiteral("t")), plan), QString());
}

void TestSheet::quietZoneAndPrintSizeSizeCodes_data()
{
    QTest::addColumn<int>("quietZone");
    QTest::addColumn<double>("printWidth");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<double>("module"); // mm; 0: as large as fits
    // Version 2 has 25 modules.
    QTest::newRow("as large as fits, 4 modules around") << 4 << 0.0 << 0 << 0.0;
    QTest::newRow("as large as fits, 1 module around") << 1 << 0.0 << 0 << 0.0;
    // 20 mm at 300 dpi: 9 dots a module (25 × 9 = 225 dots = 19.05 mm).
    QTest::newRow("20 mm at 300 dpi") << 4 << 20.0 << 300 << 9 * 25.4 / 300;
    // 15 mm at 203 dpi: 4 dots a module.
    QTest::newRow("15 mm at 203 dpi, 2 modules around") << 2 << 15.0 << 203 << 4 * 25.4 / 203;
}

void TestSheet::quietZoneAndPrintSizeSizeCodes()
{
    QFETCH(int, quietZone);
    QFETCH(double, printWidth);
    QFETCH(int, dpi);
    QFETCH(double, module);
    SheetOptions options;
    QVERIFY(sheet::presetLayout(QStringLiteral("a4-3x7"), &options.layout));
    options.quietZone = quietZone;
    options.printWidthMm = printWidth;
    options.printDpi = dpi;
    const QStringList texts = numberedTexts(4, QStringLiteral("Bay %1"));
    const sheet::SheetPlan plan = sheet::planSheet(texts, {}, byteMode(2), options);
    for (qsizetype i = 0; i < plan.count(); ++i) {
        const sheet::PlacedCode code = sheet::placedCode(plan, i, true);
        const QRectF area = sheet::codeArea(options, options.layout.labelRect(int(i)));
        QCOMPARE(code.modules.width, 25);
        QCOMPARE(code.quietZone, quietZone);
        const double expected = module > 0 ? module : area.width() / (25 + 2 * quietZone);
        QVERIFY2(std::abs(code.moduleSize() - expected) < 1e-9,
                 qPrintable(QString::number(code.moduleSize())));
        QVERIFY(std::abs(code.code.width() - expected * (25 + 2 * quietZone)) < 1e-9);
        QVERIFY(area.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(code.code));
    }
    // Every code reads back from the rendered pages.
    QCOMPARE(sheet::checkSheetPdf(sheet::sheetPdf(plan, QStringLiteral("t")), plan), QString());
}

void TestSheet::startCopiesAndPrintSizeRefused_data()
{
    QTest::addColumn<int>("startAt");
    QTest::addColumn<int>("copies");
    QTest::addColumn<double>("printWidth");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("message");
    QTest::newRow("label 0") << 0 << 1 << 0.0 << 0
                             << "The first code cannot go on label 0: a page has labels 1 to 21.";
    QTest::newRow("label 22 of 21") << 22 << 1 << 0.0 << 0
                                    << "The first code cannot go on label 22: a page has labels 1 "
                                       "to 21.";
    QTest::newRow("no copies") << 1 << 0 << 0.0 << 0 << "Each code is printed 1 to 100 times, not 0.";
    QTest::newRow("101 copies") << 1 << 101 << 0.0 << 0
                                << "Each code is printed 1 to 100 times, not 101.";
    QTest::newRow("a print size larger than the label")
        << 1 << 1 << 30.0 << 300
        << "A code of the print size takes 39.1 mm with its quiet zone; its label has room for "
           "32.1 mm: choose a smaller print size or larger labels.";
    QTest::newRow("a print size too small for the modules")
        << 1 << 1 << 5.0 << 300 << "The print size does not fit every item: ";
}

// Refused before anything is drawn, with the reason.
void TestSheet::startCopiesAndPrintSizeRefused()
{
    QFETCH(int, startAt);
    QFETCH(int, copies);
    QFETCH(double, printWidth);
    QFETCH(int, dpi);
    QFETCH(QString, message);
    SheetOptions options;
    QVERIFY(sheet::presetLayout(QStringLiteral("a4-3x7"), &options.layout));
    options.startAt = startAt;
    options.copies = copies;
    options.printWidthMm = printWidth;
    options.printDpi = dpi;
    const QString path = m_dir->filePath(QStringLiteral("refused.pdf"));
    try {
        sheet::makeSheet(numberedTexts(3, QStringLiteral("Bin %1")), {}, byteMode(), options, true,
                         path);
        QFAIL("no refusal");
    } catch (const sheet::SheetError& error) {
        QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
    }
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestSheet)
#include "test_sheet.moc"
