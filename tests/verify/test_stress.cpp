// The read-back under simulated print damage: the recipe's properties on pictures
// drawn here, and the margins of a fixed set of codes made by the encoder library.
#include "pipeline/ItemImage.h"
#include "verify/ReadBack.h"
#include "verify/Stress.h"

#include "encoder/colour.h"

#include <QtTest>

#include <algorithm>

namespace {

// A picture `modules` modules wide and high, `modulePixels` pixels a module, dark on
// its left half and light on its right: the contrast shows far from the one edge.
verify::GrayPicture halves(int modules, int modulePixels, unsigned char dark, unsigned char light)
{
    verify::GrayPicture picture;
    picture.width = picture.height = modules * modulePixels;
    picture.pixels.resize(std::size_t(picture.width) * std::size_t(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            picture.pixels[std::size_t(y * picture.width + x)] =
                x < picture.width / 2 ? dark : light;
    }
    return picture;
}

std::pair<int, int> range(const verify::GrayPicture& picture)
{
    const auto [low, high] = std::minmax_element(picture.pixels.begin(), picture.pixels.end());
    return {*low, *high};
}

batch::ImageOptions codeOptions(const QString& format, int moduleSize, const QString& foreground,
                                const QString& background)
{
    batch::ImageOptions options;
    options.format = format == QLatin1String("svg")   ? options::ImageFormat::Svg
                     : format == QLatin1String("jpg") ? options::ImageFormat::Jpeg
                                                      : options::ImageFormat::Png;
    options.moduleSize = QString::number(moduleSize);
    options.version = QStringLiteral("3");
    options.colours.foreground = encoder::parseColour("foreground", foreground.toStdString());
    encoder::parseBackground(background.toStdString(), options.colours);
    return options;
}

const QString kText = QStringLiteral("https://example.com/p/4711");

// The pale colour of the fixed set: a sky blue of 48 % symbol contrast (the guard takes 40 %).
const QString kPale = QStringLiteral("#68c8fa");

} // namespace

class TestStress : public QObject
{
    Q_OBJECT

private slots:
    void recipeProperties_data();
    void recipeProperties();
    void specksAreFixed();
    void levelZeroChangesNothing();
    void margins_data();
    void margins();
    void refusalNamesTheLevel();
    void paleInksReadClean_data();
    void paleInksReadClean();
    void styledCodes_data();
    void styledCodes();
};

void TestStress::recipeProperties_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("modulePixels");
    QTest::addColumn<int>("dark");
    QTest::addColumn<int>("light");

    QTest::newRow("level 1, 4 px a module, black on white") << 1 << 4 << 0 << 255;
    QTest::newRow("level 1, 10 px a module, pale") << 1 << 10 << 150 << 250;
    QTest::newRow("level 1, 2 px a module (enlarged)") << 1 << 2 << 0 << 255;
    QTest::newRow("level 2, 4 px a module, black on white") << 2 << 4 << 0 << 255;
    QTest::newRow("level 2, 7 px a module, reversed") << 2 << 7 << 30 << 200;
}

// The resampled size follows 2.5 pixels a module, the same input gives the same output,
// and the contrast between large dark and light areas is halved about mid-gray.
void TestStress::recipeProperties()
{
    QFETCH(int, level);
    QFETCH(int, modulePixels);
    QFETCH(int, dark);
    QFETCH(int, light);
    constexpr int kModules = 40;
    const verify::GrayPicture picture =
        halves(kModules, modulePixels, static_cast<unsigned char>(dark),
               static_cast<unsigned char>(light));
    const verify::GrayPicture stressed = verify::stressedPicture(picture, modulePixels, level);
    QVERIFY(stressed.isValid());
    QCOMPARE(stressed.width, 100); // 40 modules at 2.5 pixels
    QCOMPARE(stressed.height, 100);
    QVERIFY(stressed.pixels == verify::stressedPicture(picture, modulePixels, level).pixels);

    // Halved about mid-gray: the extremes (the specks of level 2 take them too), and the
    // middle of each half, far from the edge between them.
    const double darkAfter = 127.5 + (dark - 127.5) / 2;
    const double lightAfter = 127.5 + (light - 127.5) / 2;
    const auto [low, high] = range(stressed);
    QVERIFY2(std::abs(low - darkAfter) <= 1, qPrintable(QString::number(low)));
    QVERIFY2(std::abs(high - lightAfter) <= 1, qPrintable(QString::number(high)));
    QVERIFY(std::abs(stressed.pixels[std::size_t(50 * 100 + 25)] - darkAfter) <= 1 || level == 2);
    QVERIFY(std::abs(stressed.pixels[std::size_t(50 * 100 + 75)] - lightAfter) <= 1 || level == 2);
}

// Level 2's specks are the same for the same picture, and do change it.
void TestStress::specksAreFixed()
{
    const verify::GrayPicture picture = halves(40, 4, 0, 255);
    const verify::GrayPicture specked = verify::stressedPicture(picture, 4, 2);
    // Level 2 without its specks would be uniform along each column far from the edge:
    // the specks break that in both halves.
    int brokenLeft = 0;
    int brokenRight = 0;
    for (int y = 0; y < specked.height; ++y) {
        brokenLeft += specked.pixels[std::size_t(y * specked.width + 10)] != specked.pixels[10];
        brokenRight += specked.pixels[std::size_t(y * specked.width + 90)] !=
                       specked.pixels[std::size_t(specked.width - 10)];
    }
    QVERIFY(brokenLeft + brokenRight > 0);
    QVERIFY(specked.pixels == verify::stressedPicture(picture, 4, 2).pixels);
    QVERIFY(specked.pixels != verify::stressedPicture(picture, 4, 1).pixels);
}

void TestStress::levelZeroChangesNothing()
{
    const verify::GrayPicture picture = halves(30, 3, 0, 255);
    QVERIFY(verify::stressedPicture(picture, 3, 0).pixels == picture.pixels);
    QVERIFY(verify::stressedPicture(picture, 0, 2).pixels == picture.pixels); // no module size
    // A module far below a pixel would swell the picture past any image the check reads.
    QVERIFY(verify::stressedPicture(picture, 0.001, 1).pixels == picture.pixels);
    QVERIFY(!verify::stressedPicture(verify::GrayPicture(), 3, 1).isValid());
}

void TestStress::margins_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("moduleSize");
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<QString>("background");
    QTest::addColumn<int>("margin");

    // The fixed set: the README gives these margins.
    QTest::newRow("black on white, PNG, 4 px") << "png" << 4 << "black"
                                               << "white" << 2;
    QTest::newRow("black on white, JPEG, 10 px") << "jpg" << 10 << "black"
                                                 << "white" << 2;
    QTest::newRow("black on white, SVG") << "svg" << 4 << "black"
                                         << "white" << 2;
    QTest::newRow("black on white, PNG, 1 px") << "png" << 1 << "black"
                                               << "white" << 2;
    QTest::newRow("navy on white, PNG") << "png" << 4 << "navy"
                                        << "white" << 1;
    QTest::newRow("white on navy (reversed), PNG") << "png" << 4 << "white"
                                                   << "navy" << 2;
    QTest::newRow("pale blue on white, PNG") << "png" << 4 << kPale << "white" << 0;
    QTest::newRow("gray #999 on white (68 %, grade B), PNG") << "png" << 4 << "#999999"
                                                             << "white" << 0;
    QTest::newRow("navy on cream, JPEG, 3 px") << "jpg" << 3 << "#003366"
                                               << "#fff5e1" << 1;
    QTest::newRow("dark green on transparent, PNG, 3 px") << "png" << 3 << "#006400"
                                                          << "transparent" << 0;
    QTest::newRow("maroon on ivory, JPEG, 4 px") << "jpg" << 4 << "maroon"
                                                 << "ivory" << 1;
}

void TestStress::margins()
{
    QFETCH(QString, format);
    QFETCH(int, moduleSize);
    QFETCH(QString, foreground);
    QFETCH(QString, background);
    QFETCH(int, margin);
    const batch::ImageOptions options = codeOptions(format, moduleSize, foreground, background);
    encoder::checkContrast(options.colours); // every colour pair here is one the encoder takes
    const batch::ItemImage image = batch::makeItemImage(batch::encoderRequestFor(options), kText);
    QVERIFY2(image.made(), qPrintable(image.reason));

    const verify::StressRead read =
        verify::readStressed(verify::checkedPicture(image.bytes, options.format), kText.toUtf8(),
                             verify::kMaxStressLevel);
    QCOMPARE(read.clean.outcome, verify::ReadBack::Outcome::Match);
    QCOMPARE(read.margin, margin);
    QCOMPARE(read.failedLevel, margin < verify::kMaxStressLevel ? margin + 1 : 0);

    int measured = -2;
    QCOMPARE(batch::checkItemImage(image.bytes, options.format, kText, nullptr, 0, &measured),
             QString());
    QCOMPARE(measured, margin);
}

// A code that reads clean but not at the level asked for is refused with a message naming
// the level; at a level it reads, or the clean check alone, it is taken.
void TestStress::refusalNamesTheLevel()
{
    const batch::ImageOptions pale = codeOptions("png", 4, kPale, "white");
    QVERIFY(encoder::symbolContrast(pale.colours).percent >= encoder::kMinContrastPercent);
    QVERIFY(encoder::symbolContrast(pale.colours).percent < encoder::kMinContrastPercent + 10);
    const batch::ItemImage image = batch::makeItemImage(batch::encoderRequestFor(pale), kText);
    QVERIFY(image.made());
    QCOMPARE(batch::checkItemImage(image.bytes, pale.format, kText, nullptr, 0), QString());
    QCOMPARE(
        batch::checkItemImage(image.bytes, pale.format, kText, nullptr,
                              batch::requiredStressLevel(pale)),
        QStringLiteral("String ") + kText +
            QStringLiteral(" was encoded, but it does not read under print damage at stress "
                           "level 1 (blurred 0.4 module, contrast halved). It was not saved."));
    int margin = -2;
    const QString refused =
        batch::checkItemImage(image.bytes, pale.format, kText, nullptr, 2, &margin);
    QVERIFY2(refused.contains(QStringLiteral("at stress level 1 ")), qPrintable(refused));
    QCOMPARE(margin, 0);

    // A plain code asked for the hardest level passes; its file is checked the same way.
    const batch::ImageOptions plain = codeOptions("png", 4, "black", "white");
    const batch::ItemImage sharp = batch::makeItemImage(batch::encoderRequestFor(plain), kText);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("sharp.png"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(sharp.bytes) == sharp.bytes.size());
    out.close();
    margin = -2;
    QCOMPARE(batch::checkItemFile(file, plain.format, kText, nullptr, 2, &margin), QString());
    QCOMPARE(margin, 2);
    // A code that does not read clean keeps the clean check's message and has no margin.
    QVERIFY(batch::checkItemImage(sharp.bytes, plain.format, QStringLiteral("other"), nullptr, 2,
                                  &margin)
                .contains(QStringLiteral("does not read back as the same text")));
    QCOMPARE(margin, -1);
}

void TestStress::paleInksReadClean_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("foreground");

    QTest::newRow("light gray, PNG") << "png" << "#c8c8c8";
    QTest::newRow("pale sky blue, JPEG") << "jpg" << "#7ad0fb";
    QTest::newRow("light gray, SVG") << "svg" << "#c8c8c8";
    QTest::newRow("pale pink, PNG") << "png" << "#ff9a9a";
}

// An ink the colour rule takes, however pale, lies wholly on the light side of mid-gray:
// the clean check still reads it, so it is refused only for the print damage level asked
// for, and saved with the clean check alone.
void TestStress::paleInksReadClean()
{
    QFETCH(QString, format);
    QFETCH(QString, foreground);
    const batch::ImageOptions pale = codeOptions(format, 4, foreground, "white");
    const int contrast = encoder::symbolContrast(pale.colours).percent;
    QVERIFY2(contrast >= encoder::kMinContrastPercent && contrast < 55, qPrintable(QString::number(contrast)));
    const batch::ItemImage image = batch::makeItemImage(batch::encoderRequestFor(pale), kText);
    QVERIFY(image.made());
    QCOMPARE(batch::checkItemImage(image.bytes, pale.format, kText, nullptr, 0), QString());
    const QString refused = batch::checkItemImage(image.bytes, pale.format, kText, nullptr,
                                                  batch::requiredStressLevel(pale));
    QVERIFY2(refused.contains(QStringLiteral("at stress level 1 ")), qPrintable(refused));
}

void TestStress::styledCodes_data()
{
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<QString>("background");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("styled");
    QTest::addColumn<int>("level");

    QTest::newRow("black on white") << "black"
                                    << "white" << options::kStressDefault << false << 0;
    QTest::newRow("navy on white") << "navy"
                                   << "white" << options::kStressDefault << true << 1;
    QTest::newRow("black on cream") << "black"
                                    << "#fffdd0" << options::kStressDefault << true << 1;
    QTest::newRow("black on transparent") << "black"
                                          << "transparent" << options::kStressDefault << true << 1;
    QTest::newRow("navy, level 0 asked") << "navy"
                                         << "white" << 0 << true << 0;
    QTest::newRow("black on white, level 2 asked") << "black"
                                                   << "white" << 2 << false << 2;
}

void TestStress::styledCodes()
{
    QFETCH(QString, foreground);
    QFETCH(QString, background);
    QFETCH(int, asked);
    QFETCH(bool, styled);
    QFETCH(int, level);
    batch::ImageOptions options = codeOptions("png", 4, foreground, background);
    options.stress = asked;
    QCOMPARE(batch::styledCode(options), styled);
    QCOMPARE(batch::requiredStressLevel(options), level);
}

QTEST_GUILESS_MAIN(TestStress)
#include "test_stress.moc"
