// Label products: gLabels' template files as Debian's glabels-data installs
// them, and damaged copies of them in a folder of the test's own.
#include "sheet/LabelProducts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using sheet::LabelLayout;
using sheet::PageSize;

namespace {

// Read directly by the test of the product counts and through copyInstalled by the tests that need
// a folder they can damage. The installed folder itself is never written to.
const QString kInstalled = QStringLiteral("/usr/share/libglabels-3.0/templates");
// Millimetres in a point, 72 to the inch: 108 pt × 25.4 / 72 = 38.1 mm.
constexpr double kPoint = 25.4 / 72;
constexpr double kInch = 25.4;

// One grid of labels, in millimetres measured from the page's top left corner. dx and dy run from
// one label's edge to the same edge of the next, so they include the label itself and not just the
// gap. The label's size is not here because the grids of one call to gridLabels share it.
struct Grid
{
    int nx;
    int ny;
    double x0;
    double y0;
    double dx;
    double dy;
};

// The labels of grids as gLabels lays them: grid after grid, row by row.
QList<QRectF> gridLabels(const QList<Grid>& grids, double width, double height)
{
    // The order matters: labelsAreTheFilesNumbers compares entry i with labelRect(i), so walking
    // columns before rows would fail even with the right rectangles.
    QList<QRectF> labels;
    for (const Grid& g : grids)
        for (int row = 0; row < g.ny; ++row)
            for (int column = 0; column < g.nx; ++column)
                labels.append(QRectF(g.x0 + column * g.dx, g.y0 + row * g.dy, width, height));
    return labels;
}

// QFile::copy does not overwrite: it returns false when the source is missing or the name is
// already taken in the folder. Callers therefore wrap this in QVERIFY and start from a fresh
// QTemporaryDir.
bool copyInstalled(const QString& name, const QString& folder)
{
    return QFile::copy(kInstalled + u'/' + name, folder + u'/' + name);
}

// Replaces the content of a file already there. Empty bytes are a success, since 0 bytes written
// equals size 0; the "empty" row of the damaged files depends on that.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    // Closed by its destructor on return, which flushes the bytes before a caller has the folder
    // read.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Test columns keep their values in a QVariant, which needs PageSize as a metatype. The macro has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(PageSize)

class TestLabelProducts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void productsPerPaper();
    void labelsAreTheFilesNumbers_data();
    void labelsAreTheFilesNumbers();
    void lengthsInEveryUnit_data();
    void lengthsInEveryUnit();
    void namesInAnyCaseBesideTheBuiltInLayouts();
    void searchMatchesEveryWord();
    void damagedFileSkippedWithOneWarning_data();
    void damagedFileSkippedWithOneWarning();
    void missingFolderLeavesTheBuiltInLayouts();
};

// Qt Test runs this before the other slots, and skips them all if it fails, so a machine without
// the templates gives one clear message instead of a row of wrong counts.
void TestLabelProducts::initTestCase()
{
    // scripts/setup installs glabels-data; the products are read from there.
    QVERIFY2(QFile::exists(kInstalled + QStringLiteral("/avery-iso-templates.xml")),
             "glabels-data is not installed (scripts/setup installs it)");
    // Set before the first call of findLayout, matchingLayouts or labelProducts, which are given
    // no folder here. readLabelTemplates is always passed its folder.
    qputenv("VARNHOLT_LABEL_TEMPLATES", kInstalled.toUtf8());
}

void TestLabelProducts::productsPerPaper()
{
    // glabels-data 3.4.1 of Debian 12: 1,471 grids of rectangles are usable,
    // 49 of them on paper of their own size (a label as large as its page).
    const sheet::LabelCatalog catalog = sheet::readLabelTemplates(kInstalled);
    QVERIFY2(catalog.warnings.isEmpty(), qPrintable(catalog.warnings.join(u'\n')));
    // value() gives 0 for a paper that is not in the map, so a lost paper shows up as a count of
    // 0. The six papers below add up to 1,422; with the 49 of their own size that makes the 1,471
    // products.
    const QMap<QString, int> counts = catalog.countsByPaper();
    QCOMPARE(counts.value(QStringLiteral("A4")), 854);
    QCOMPARE(counts.value(QStringLiteral("US Letter")), 555);
    QCOMPARE(counts.value(QStringLiteral("A3")), 3);
    QCOMPARE(counts.value(QStringLiteral("A5")), 5);
    QCOMPARE(counts.value(QStringLiteral("A6")), 3);
    QCOMPARE(counts.value(QStringLiteral("SRA3")), 2);
    QCOMPARE(catalog.products.size(), 1471);
    int ownSize = 0;
    // Adds 1 for each true: a page of its own size is recognised by a name that ends in its unit.
    for (const LabelLayout& product : catalog.products)
        ownSize += product.otherPageName.endsWith(QStringLiteral(" mm"));
    QCOMPARE(ownSize, 49);
    // CD, round and elliptical labels are left out, and counted, as are
    // grids whose numbers leave the page or cannot be read.
    QCOMPARE(catalog.notGrids, 270);
    QCOMPARE(catalog.unusable, 15);
    // Every product is a layout the sheet takes.
    for (const LabelLayout& product : catalog.products)
        QVERIFY2(sheet::layoutProblem(product).isEmpty(), qPrintable(product.name));
}

void TestLabelProducts::labelsAreTheFilesNumbers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<PageSize>("page");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<QRectF>>("labels");
    QTest::addColumn<QString>("description");

    // L7160 is defined as equal to 7160: 181.4 × 108 pt, from 21.2, 43.9 pt
    // in steps of 187.2 and 108 pt.
    const QList<QRectF> avery7160 =
        gridLabels({{3, 7, 21.2 * kPoint, 43.9 * kPoint, 187.2 * kPoint, 108 * kPoint}},
                   181.4 * kPoint, 108 * kPoint);
    // Shares its expected rectangles with the next row, so a product defined by reference must
    // come out the same as the one it refers to. 181.4 pt is 63.99 mm; the step of 187.2 pt leaves
    // 5.8 pt between columns, while rows touch because step and height are both 108 pt.
    QTest::newRow("Avery L7160, by equiv")
        << QStringLiteral("Avery L7160") << PageSize::A4 << 3 << 7 << avery7160
        << QStringLiteral("A4, 3 × 7 labels of 63.99 × 38.1 mm: "
                          "Mailing labels");
    QTest::newRow("Avery 7160") << QStringLiteral("Avery 7160") << PageSize::A4 << 3 << 7
                                << avery7160
                                << QStringLiteral("A4, 3 × 7 labels of 63.99 × 38.1 mm: "
                                                  "Mailing labels");
    // 2.625 in is 66.675 mm, which the description shows rounded to two digits as 66.68.
    QTest::newRow("Avery 5160") << QStringLiteral("Avery 5160") << PageSize::Letter << 3 << 10
                                << gridLabels({{3, 10, 0.15625 * kInch, 0.5 * kInch,
                                                2.78125 * kInch, 1 * kInch}},
                                              2.625 * kInch, 1 * kInch)
                                << QStringLiteral("US Letter, 3 × 10 labels of 66.68 × 25.4 mm: "
                                                  "Address Labels");
    // Asked for in lower case on purpose, so this row also covers the lookup without regard to
    // case.
    QTest::newRow("Avery 5260, by equiv")
        << QStringLiteral("avery 5260") << PageSize::Letter << 3 << 10
        << gridLabels({{3, 10, 0.15625 * kInch, 0.5 * kInch, 2.78125 * kInch, 1 * kInch}},
                      2.625 * kInch, 1 * kInch)
        << QStringLiteral("US Letter, 3 × 10 labels of 66.68 × "
                          "25.4 mm: Address Labels");
    // Two grids of one column on one page.
    QTest::newRow("two grids") << QStringLiteral("Stomper PRO Zip") << PageSize::Letter << 1 << 2
                               << gridLabels({{1, 2, 407 * kPoint, 68 * kPoint, 0, 142 * kPoint},
                                              {1, 2, 37 * kPoint, 440 * kPoint, 0, 142 * kPoint}},
                                             168 * kPoint, 142 * kPoint)
                               << QString();
}

void TestLabelProducts::labelsAreTheFilesNumbers()
{
    QFETCH(QString, name);
    QFETCH(PageSize, page);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QList<QRectF>, labels);
    QFETCH(QString, description);

    LabelLayout layout;
    QVERIFY(sheet::findLayout(name, &layout));
    // Folded on both sides, because a row may ask in another case than the one the layout is named
    // in.
    QCOMPARE(layout.name.toCaseFolded(), name.toCaseFolded());
    QCOMPARE(layout.page, page);
    QCOMPARE(layout.columns, columns);
    QCOMPARE(layout.rows, rows);
    // An empty description in a row means that it is not compared.
    if (!description.isEmpty())
        QCOMPARE(layout.description, description);
    // Also keeps the index below within both lists. The count need not be columns × rows: the row
    // with two grids has 1 column and 2 rows, but 4 labels.
    QCOMPARE(layout.labelsPerPage(), labels.size());
    for (int i = 0; i < labels.size(); ++i) {
        const QRectF got = layout.labelRect(i);
        const QRectF& want = labels[i];
        // Compares within 0.01 mm rather than exactly, as the lengths are converted between units.
        // That is about 0.03 pt, so a number wrong by even a tenth of a point is caught.
        for (const auto& [a, b] :
             {std::pair(got.left(), want.left()), std::pair(got.top(), want.top()),
              std::pair(got.width(), want.width()), std::pair(got.height(), want.height())})
            QVERIFY2(std::abs(a - b) < 0.01,
                     qPrintable(QStringLiteral("label %1: %2 mm, the file says %3 mm")
                                    .arg(i + 1)
                                    .arg(a)
                                    .arg(b)));
    }
    QVERIFY(sheet::layoutProblem(layout).isEmpty());
}

void TestLabelProducts::lengthsInEveryUnit_data()
{
    QTest::addColumn<QByteArray>("width");
    QTest::addColumn<double>("mm");
    QTest::newRow("points, no unit") << QByteArray("72") << 25.4;
    QTest::newRow("pt") << QByteArray("36pt") << 12.7;
    QTest::newRow("in") << QByteArray("1.5in") << 38.1;
    QTest::newRow("mm") << QByteArray("40mm") << 40.0;
    QTest::newRow("cm") << QByteArray("4.5cm") << 45.0;
    // A pica is 12 points, so 6 pc are 72 pt, or one inch.
    QTest::newRow("pc") << QByteArray("6pc") << 25.4;
    // The e belongs to the number and not to the unit: 4e1 is 40.
    QTest::newRow("exponent") << QByteArray("4e1mm") << 40.0;
}

void TestLabelProducts::lengthsInEveryUnit()
{
    QFETCH(QByteArray, width);
    QFETCH(double, mm);
    QTemporaryDir folder;
    // Without the paper sizes the catalogue carries a warning, and the check for no warnings below
    // would fail.
    QVERIFY(copyInstalled(QStringLiteral("paper-sizes.xml"), folder.path()));
    // Only the width varies by row. The other lengths mix mm and cm, so each row also reads two
    // units within one template.
    QVERIFY(writeFile(folder.filePath(QStringLiteral("test-templates.xml")),
                      "<?xml version=\"1.0\"?>\n<Glabels-templates>\n"
                      " <Template brand=\"Test\" part=\"1\" size=\"A4\" _description=\"x\">\n"
                      "  <Label-rectangle id=\"0\" width=\"" +
                          width +
                          "\" height=\"10mm\" round=\"1mm\">\n"
                          "   <Layout nx=\"2\" ny=\"3\" x0=\"0\" y0=\"1cm\" dx=\"100mm\" "
                          "dy=\"20mm\"/>\n"
                          "  </Label-rectangle>\n </Template>\n</Glabels-templates>\n"));
    const sheet::LabelCatalog catalog = sheet::readLabelTemplates(folder.path());
    QVERIFY(catalog.warnings.isEmpty());
    QCOMPARE(catalog.products.size(), 1);
    const LabelLayout& product = catalog.products.first();
    QCOMPARE(product.labelsPerPage(), 6);
    QVERIFY(std::abs(product.labelRect(5).width() - mm) < 1e-9);
    // Index 5 is the last of 2 × 3 labels, at column 1 and row 2: x = 0 + 1 × 100 mm, y = 10 + 2 ×
    // 20 mm.
    QCOMPARE(product.labelRect(5).topLeft(), QPointF(100, 50));
}

void TestLabelProducts::namesInAnyCaseBesideTheBuiltInLayouts()
{
    LabelLayout layout;
    QVERIFY(sheet::findLayout(QStringLiteral("AVERY l7160"), &layout));
    // The name comes back in the catalogue's spelling, not in the one asked for; the same holds
    // for the preset below.
    QCOMPARE(layout.name, QStringLiteral("Avery L7160"));
    // The built-in layouts stay, and come first.
    QVERIFY(sheet::findLayout(QStringLiteral("A4-3x7"), &layout));
    QCOMPARE(layout.name, QStringLiteral("a4-3x7"));
    // A preset is described by its columns and rows, with no list of rectangles. The variable held
    // a product just before, so a list left over from it would show here.
    QVERIFY(layout.labels.isEmpty());
    // A CD label and an unknown part are no layouts.
    QVERIFY(!sheet::findLayout(QStringLiteral("Avery 5824"), &layout));
    QVERIFY(!sheet::findLayout(QStringLiteral("Avery L0000"), &layout));
    // An empty name finds nothing, whereas an empty search in matchingLayouts lists everything.
    QVERIFY(!sheet::findLayout(QString(), &layout));
}

void TestLabelProducts::searchMatchesEveryWord()
{
    // Two words that must both match, in any case; "l716" is only the start of a part number, so
    // it has to find L7160 and L7161 alike.
    const QList<LabelLayout> found = sheet::matchingLayouts(QStringLiteral("avery l716"));
    QStringList names;
    for (const LabelLayout& layout : found)
        names.append(layout.name);
    QVERIFY2(names.contains(QStringLiteral("Avery L7160")), qPrintable(names.join(u',')));
    QVERIFY(names.contains(QStringLiteral("Avery L7161")));
    for (const LabelLayout& layout : found)
        QVERIFY(layout.name.contains(QStringLiteral("L716"), Qt::CaseInsensitive));
    // Words of the description count too: 3 × 7 on A4, all of them.
    const QList<LabelLayout> grids = sheet::matchingLayouts(QStringLiteral("A4, 3 × 7"));
    QVERIFY(grids.size() > 10);
    // Presets are listed ahead of products in a search too.
    QCOMPARE(grids.first().name, QStringLiteral("a4-3x7"));
    // With no words to match, nothing is filtered out: the result is every preset plus every
    // product.
    QCOMPARE(sheet::matchingLayouts(QString()).size(),
             sheet::presetLayouts().size() + sheet::labelProducts().products.size());
    QVERIFY(sheet::matchingLayouts(QStringLiteral("nothing-is-called-this")).isEmpty());
}

void TestLabelProducts::damagedFileSkippedWithOneWarning_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("broken XML") << QByteArray(
                                       "<?xml version=\"1.0\"?>\n<Glabels-templates>\n"
                                       "  <Template brand=\"Broken\" part=\"1\" size=\"A4\">\n"
                                       "    <Label-rectangle width=\"10mm\"\n")
                                << QStringLiteral("line 5");
    // Well-formed XML, refused for its root element, so the reason is a sentence and not a line
    // number.
    QTest::newRow("another kind of file") << QByteArray("<?xml version=\"1.0\"?><html/>")
                                          << QStringLiteral("not a file of label templates");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("line 1");
    // The length is given because the first byte is zero: without it the array would end there and
    // repeat the "empty" row.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe<Glabels", 10) << QStringLiteral("line 1");
}

void TestLabelProducts::damagedFileSkippedWithOneWarning()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(copyInstalled(QStringLiteral("paper-sizes.xml"), folder.path()));
    QVERIFY(copyInstalled(QStringLiteral("avery-iso-templates.xml"), folder.path()));
    // Named like the real template files, so that it is picked up and not passed over for its
    // name.
    const QString broken = folder.filePath(QStringLiteral("broken-templates.xml"));
    QVERIFY(writeFile(broken, bytes));

    const sheet::LabelCatalog catalog = sheet::readLabelTemplates(folder.path());
    QCOMPARE(catalog.warnings.size(), 1);
    QVERIFY2(catalog.warnings.first().contains(broken), qPrintable(catalog.warnings.first()));
    QVERIFY2(catalog.warnings.first().contains(reason), qPrintable(catalog.warnings.first()));
    QVERIFY(!catalog.warnings.first().contains(u'\n'));
    // The good file's products are all there; nothing of the broken one.
    const sheet::LabelCatalog good = [&] {
        // The catalogue above was read while the broken file was there. Removing the file and
        // reading again gives the baseline, so no fixed number of products is needed here.
        QFile::remove(broken);
        return sheet::readLabelTemplates(folder.path());
    }();
    QVERIFY(good.warnings.isEmpty());
    QCOMPARE(catalog.products.size(), good.products.size());
    // Equal counts would also hold if both readings had found nothing.
    QVERIFY(catalog.products.size() > 40);
    // The "broken XML" row has a complete Template tag of this brand before it breaks off, so a
    // product kept from the part already read would be found here.
    for (const LabelLayout& product : catalog.products)
        QVERIFY(!product.name.startsWith(QStringLiteral("Broken")));
}

void TestLabelProducts::missingFolderLeavesTheBuiltInLayouts()
{
    QTemporaryDir folder;
    // A folder that does not exist counts as having no products; it is not reported as damage.
    const sheet::LabelCatalog none = sheet::readLabelTemplates(folder.filePath("missing"));
    QVERIFY(none.products.isEmpty());
    QVERIFY(none.warnings.isEmpty());

    // Without paper-sizes.xml: one warning, and the A4 and US Letter products.
    QVERIFY(copyInstalled(QStringLiteral("avery-iso-templates.xml"), folder.path()));
    QVERIFY(copyInstalled(QStringLiteral("avery-us-templates.xml"), folder.path()));
    const sheet::LabelCatalog noPapers = sheet::readLabelTemplates(folder.path());
    QCOMPARE(noPapers.warnings.size(), 1);
    QVERIFY(noPapers.warnings.first().contains(QStringLiteral("paper-sizes.xml")));
    const QMap<QString, int> counts = noPapers.countsByPaper();
    QVERIFY(counts.value(QStringLiteral("A4")) > 40);
    QVERIFY(counts.value(QStringLiteral("US Letter")) > 100);
    // No third paper: products on sizes that only paper-sizes.xml defines are absent, not filed
    // under some other name. The lookups above add no keys to the map.
    QCOMPARE(counts.size(), 2);

    // A preset needs nothing installed.
    LabelLayout layout;
    QVERIFY(sheet::presetLayout(QStringLiteral("letter-3x10"), &layout));
}

// Runs on a QCoreApplication, so no display is needed; the rectangles and points compared here are
// QtCore types.
QTEST_GUILESS_MAIN(TestLabelProducts)
#include "test_label_products.moc"
