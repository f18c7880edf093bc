// Colours of the codes: the values taken and refused, the symbol contrast and
// its grade, the images in every format (a palette PNG read by libpng, the SVG's
// shapes, a colour JPEG), the read-back of reversed and transparent codes, and
// the Colours dialog.
#include "PngFacts.h"
#include "ScriptedPlatform.h"
#include "TestTools.h"
#include "dialogs/ColoursDialog.h"
#include "pipeline/ItemImage.h"

#include "encoder/colour.h"
#include "encoder/failure.h"
#include "encoder/image.h"
#include "encoder/values.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QXmlStreamReader>

#include <png.h>

#include <cstring>
#include <optional>

// Lets an encoder::Format travel through the QVariant that Qt Test stores a data column in, as
// readsBackInEveryFormat_data needs. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace below.
Q_DECLARE_METATYPE(encoder::Format)

namespace {

// Builds a pair of colours through the parsers, so the tests can write them as text.
// parseBackground takes the whole Colours since the word "transparent" sets a flag there instead
// of naming a colour. A refused value leaves here as encoder::Failure.
encoder::Colours colours(const char* foreground, const char* background)
{
    encoder::Colours chosen;
    chosen.foreground = encoder::parseColour("foreground", foreground);
    encoder::parseBackground(background, chosen);
    return chosen;
}

// Fixes the symbol size for every image test: version 2, with modules 3 pixels wide. The pixel
// tests count on it, reading the finder's corner at 4 * 3, so a new module size here must be
// carried over to those positions.
batch::ImageOptions optionsWith(const encoder::Colours& chosen, encoder::Format format)
{
    batch::ImageOptions options;
    options.version = QStringLiteral("2");
    options.moduleSize = QStringLiteral("3");
    options.format = format;
    options.colours = chosen;
    return options;
}

// Makes one image by the two steps of a batch run: the options become an encoder request, then the
// request and the text become bytes. Options that cannot be used throw in the first step, before
// the text is looked at.
QByteArray imageOf(const batch::ImageOptions& options, const QString& text)
{
    return batch::makeItemImage(batch::encoderRequestFor(options), text).bytes;
}

// The SVG's elements, in order, each as "name fill" ("rect #fff").
QStringList shapesOf(const QByteArray& svg)
{
    // Order matters to the callers: SVG paints later elements over earlier ones, so the background
    // has to come before the modules in this list.
    QStringList shapes;
    QXmlStreamReader xml(svg);
    // atEnd() is also true once the reader meets malformed XML, so broken output ends the loop
    // with a short list, and the comparison in svgShapes fails instead of hanging.
    while (!xml.atEnd()) {
        // The root svg element is left out, as it draws nothing itself. An element without a fill
        // still counts and shows up as its name followed by a blank.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() != QLatin1String("svg"))
            shapes.append(xml.name().toString() + u' ' +
                          xml.attributes().value(QLatin1String("fill")).toString());
    }
    return shapes;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is no test
// of its own: it fills the table for the slot of the same name, which then runs once per row. The
// two names must therefore stay in step; a test without such a partner, such as jpegColours, runs
// once.
class TestColours : public QObject
{
    Q_OBJECT

private slots:
    void parsing_data();
    void parsing();
    void refusals_data();
    void refusals();
    void contrast_data();
    void contrast();
    void pngPalette_data();
    void pngPalette();
    void svgShapes_data();
    void svgShapes();
    void jpegColours();
    void readsBackInEveryFormat_data();
    void readsBackInEveryFormat();
    void dialogShowsContrastAndPreview();
    void dialogRefusesLowContrast();
    void dialogPicksThroughTheColourPicker();
};

void TestColours::parsing_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("colour"); // as colourText gives it

    QTest::newRow("#rrggbb") << "#1a2b3c"
                             << "#1a2b3c";
    // colourText gives lower case whatever was typed, so the expected text differs from the input
    // here.
    QTest::newRow("#RRGGBB upper case") << "#1A2B3C"
                                        << "#1a2b3c";
    // Each digit is doubled, not padded with a zero: f, 8, 0 become ff, 88, 00. Padding would give
    // #f08000.
    QTest::newRow("#rgb doubled") << "#f80"
                                  << "#ff8800";
    QTest::newRow("#777") << "#777"
                          << "#777777";
    QTest::newRow("name") << "navy"
                          << "#000080";
    QTest::newRow("name in any case") << "DarkSlateGray"
                                      << "#2f4f4f";
    QTest::newRow("grey spelling") << "darkgrey"
                                   << "#a9a9a9";
    // This row and the next are the two ends of the alphabetical list of CSS names, where a lookup
    // that is off by one would miss.
    QTest::newRow("first name") << "aliceblue"
                                << "#f0f8ff";
    QTest::newRow("last name") << "yellowgreen"
                               << "#9acd32";
    QTest::newRow("CSS4 name") << "rebeccapurple"
                               << "#663399";
}

void TestColours::parsing()
{
    QFETCH(QString, value);
    QFETCH(QString, colour);
    const encoder::Colour parsed = encoder::parseColour("foreground", value.toStdString());
    // Comparing as text checks parseColour and colourText together, and a failure prints a
    // readable colour.
    QCOMPARE(QString::fromStdString(encoder::colourText(parsed)), colour);
}

void TestColours::refusals_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("named"); // what the message must hold

    QTest::newRow("empty") << "foreground"
                           << ""
                           << "is no colour";
    QTest::newRow("no #") << "foreground"
                          << "1a2b3c"
                          << "\"1a2b3c\" is no colour";
    // CSS itself reads four digits as #rgba. Here they are refused, and the message lists the
    // forms that are taken.
    QTest::newRow("4 digits") << "foreground"
                              << "#1234"
                              << "#rrggbb, #rgb";
    QTest::newRow("not hex") << "foreground"
                             << "#12345g"
                             << "is no colour";
    QTest::newRow("unknown name") << "foreground"
                                  << "brandblue"
                                  << "CSS colour name";
    // Blanks are not trimmed: a trailing one makes a known name unknown.
    QTest::newRow("name with blank") << "foreground"
                                     << "navy "
                                     << "is no colour";
    // The word is good for a background but not for the modules, which need a colour to be seen at
    // all.
    QTest::newRow("transparent modules") << "foreground"
                                         << "transparent"
                                         << "is no colour";
    // The message for a background offers one choice more than that for a foreground, so the
    // parser's hint has to depend on the key.
    QTest::newRow("background names transparent") << "background"
                                                  << "#ggg"
                                                  << "or transparent";
}

void TestColours::refusals()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, named);
    try {
        encoder::Colours chosen;
        // The background has a parser of its own, which is given no key, yet its Failure must
        // still name "background", as the check of key() below demands.
        if (key == QLatin1String("background"))
            encoder::parseBackground(value.toStdString(), chosen);
        else
            encoder::parseColour(key.toStdString(), value.toStdString());
        // Reached when the parser did not throw. QFAIL records the failure and returns from the
        // slot, so the catch below does not swallow it.
        QFAIL("taken");
    } catch (const encoder::Failure& failure) {
        // The key tells a caller which setting is at fault, the problem what is wrong with it, and
        // the status how the program should end. Each is checked apart, so none can be lost
        // unseen.
        QCOMPARE(QString::fromStdString(failure.key()), key);
        QVERIFY2(QString::fromStdString(failure.problem()).contains(named), failure.what());
        QCOMPARE(failure.status(), encoder::ExitStatus::BadArgument);
    }
}

void TestColours::contrast_data()
{
    // The percentage is 100 times the distance between the two luminances, whichever is larger;
    // the sign goes into "reversed". Rows are warned below 70 % or when reversed, and refused
    // below 40 %, so a refused row is also a warned one.
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<QString>("background");
    QTest::addColumn<double>("percent");
    QTest::addColumn<QChar>("grade");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("warned");

    // Relative luminance of sRGB: #777 is 18.4 %, yellow 92.8 %, navy 0.7 %.
    QTest::newRow("black on white") << "black"
                                    << "white" << 100.0 << QChar('A') << false << false << false;
    QTest::newRow("#777 on white") << "#777"
                                   << "white" << 81.6 << QChar('A') << false << false << false;
    // Strong to the eye but nearly as light as white: 100 - 92.8 leaves 7.2 %. Hue does not count,
    // only luminance.
    QTest::newRow("yellow on white") << "yellow"
                                     << "#fff" << 7.2 << QChar('F') << false << true << true;
    QTest::newRow("navy on white") << "navy"
                                   << "white" << 98.4 << QChar('A') << false << false << false;
    QTest::newRow("#999 on white, grade B under 70 %")
        << "#999"
        << "white" << 68.2 << QChar('B') << false << false << true;
    QTest::newRow("red on white") << "red"
                                  << "white" << 78.7 << QChar('A') << false << false << false;
    QTest::newRow("#aaa on white, grade B")
        << "#aaa"
        << "white" << 59.8 << QChar('B') << false << false << true;
    // Together with the row before it, this one brackets the step from B to C: 59.8 % is still B,
    // 54.9 % is C.
    QTest::newRow("#b3b3b3 on white, grade C")
        << "#b3b3b3"
        << "white" << 54.9 << QChar('C') << false << false << true;
    QTest::newRow("silver on white, grade C")
        << "silver"
        << "white" << 47.3 << QChar('C') << false << false << true;
    // Just under the limit: 39.6 % would round to 40 % but must be refused. It guards against
    // comparing a rounded figure.
    QTest::newRow("#ccc on white, grade D")
        << "#ccc"
        << "white" << 39.6 << QChar('D') << false << true << true;
    // Full contrast, so not refused, but still warned: light modules on a dark ground are beyond
    // readers that do not try reversed codes.
    QTest::newRow("white on black, reversed")
        << "white"
        << "black" << 100.0 << QChar('A') << true << false << true;
    // A transparent background has no luminance of its own, so white stands in for it, and the
    // figure equals that of #777 on white above.
    QTest::newRow("transparent, judged on white")
        << "#777"
        << "transparent" << 81.6 << QChar('A') << false << false << false;
    QTest::newRow("pale on transparent")
        << "#eee"
        << "transparent" << 14.5 << QChar('F') << false << true << true;
}

void TestColours::contrast()
{
    QFETCH(QString, foreground);
    QFETCH(QString, background);
    QFETCH(double, percent);
    QFETCH(QChar, grade);
    QFETCH(bool, reversed);
    QFETCH(bool, refused);
    QFETCH(bool, warned);

    const encoder::Colours chosen = colours(qPrintable(foreground), qPrintable(background));
    const encoder::Contrast contrast = encoder::symbolContrast(chosen);
    // The rows give the figure to one decimal, so an exact comparison of doubles would fail; 0.1
    // leaves room for that rounding.
    QVERIFY2(std::abs(contrast.percent - percent) < 0.1,
             qPrintable(QString::number(contrast.percent)));
    QCOMPARE(QChar::fromLatin1(contrast.grade), grade);
    QCOMPARE(contrast.reversed, reversed);
    QCOMPARE(contrast.onWhite, background == QLatin1String("transparent"));
    // The warning is asked for apart from the refusal: contrastWarning returns text and does not
    // throw, even for colours that checkContrast refuses.
    QCOMPARE(!encoder::contrastWarning(chosen).empty(), warned);
    try {
        encoder::checkContrast(chosen);
        // Reached when checkContrast returned quietly, which is right for the rows not marked as
        // refused.
        QVERIFY(!refused);
    } catch (const encoder::Failure& failure) {
        QVERIFY2(refused, failure.what());
        // The figure (cut to whole percent, never rounded up to the limit) and grade.
        const QString message = QString::fromUtf8(failure.what());
        // int() cuts just as the message must: 39.6 becomes "39 %", 7.2 becomes "7 %". A message
        // with 40 % for #ccc would contradict its own refusal.
        QVERIFY2(message.contains(QStringLiteral("%1 % (grade %2)").arg(int(percent)).arg(grade)),
                 failure.what());
        QVERIFY2(message.contains(QStringLiteral("40 % (grade C)")), failure.what());
        QCOMPARE(QString::fromStdString(failure.key()), QStringLiteral("foreground"));
    }
}

void TestColours::pngPalette_data()
{
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<QString>("background");
    QTest::addColumn<int>("colourType");
    QTest::addColumn<QList<int>>("palette"); // red, green, blue of each entry
    QTest::addColumn<QList<int>>("alpha");

    // Plain black on white needs no palette, so the file is grayscale and both lists stay empty.
    QTest::newRow("black on white: 1-bit gray")
        << "black"
        << "white" << PNG_COLOR_TYPE_GRAY << QList<int>() << QList<int>();
    // The foreground is entry 0 and the background entry 1: navy is 0, 0, 128 and ivory 255, 255,
    // 240.
    QTest::newRow("navy on ivory: palette") << "navy"
                                            << "ivory" << PNG_COLOR_TYPE_PALETTE
                                            << QList<int>{0, 0, 128, 255, 255, 240} << QList<int>();
    // tRNS holds one alpha per palette entry, in the same order: 255 keeps the modules solid, 0
    // clears the background. The cleared entry is still stored as white.
    QTest::newRow("transparent: palette with tRNS")
        << "#123456"
        << "transparent" << PNG_COLOR_TYPE_PALETTE << QList<int>{0x12, 0x34, 0x56, 255, 255, 255}
        << QList<int>{255, 0};
    // Black and white alone would fit the grayscale form of the first row, but the transparent
    // background calls for the palette here too.
    QTest::newRow("black on transparent")
        << "black"
        << "transparent" << PNG_COLOR_TYPE_PALETTE << QList<int>{0, 0, 0, 255, 255, 255}
        << QList<int>{255, 0};
}

// Coloured PNG images stay 1-bit: a palette of the two colours, the background's
// entry made transparent by tRNS when asked.
void TestColours::pngPalette()
{
    QFETCH(QString, foreground);
    QFETCH(QString, background);
    QFETCH(int, colourType);
    QFETCH(QList<int>, palette);
    QFETCH(QList<int>, alpha);

    const QByteArray bytes = imageOf(
        optionsWith(colours(qPrintable(foreground), qPrintable(background)), encoder::Format::Png),
        QStringLiteral("palette"));
    const std::optional<PngFacts> facts = pngFacts(bytes);
    // Must come before the lines below, which dereference the optional; it is empty when the bytes
    // could not be read as a PNG.
    QVERIFY(facts);
    QCOMPARE(facts->colourType, colourType);
    QCOMPARE(facts->bitDepth, 1);
    QList<int> entries;
    // Flattens the entries to match the column, so two colours give six numbers. Comparing whole
    // lists also catches an extra or missing entry.
    for (const png_color& entry : facts->palette)
        entries << entry.red << entry.green << entry.blue;
    QCOMPARE(entries, palette);
    QCOMPARE(QList<int>(facts->alpha.begin(), facts->alpha.end()), alpha);

    // Qt reads the pixels as drawn: the corner of the quiet zone in the
    // background (or clear), the finder's corner in the foreground.
    QImage image;
    QVERIFY(image.loadFromData(bytes, "PNG"));
    // One format with an alpha channel for the gray and the palette files, so the pixels below are
    // read the same way for every row.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const encoder::Colours chosen = colours(qPrintable(foreground), qPrintable(background));
    const QRgb corner = image.pixel(0, 0);
    // The quiet zone is 4 modules of 3 pixels, so the first finder pixel lies at 12, 12.
    const QRgb finder = image.pixel(4 * 3, 4 * 3);
    QCOMPARE(qAlpha(corner), chosen.transparent ? 0 : 255);
    // Where the corner is clear its colour has no meaning, so the alpha above is the whole check.
    if (!chosen.transparent)
        QCOMPARE(QColor(corner).name(),
                 QString::fromStdString(encoder::colourText(chosen.background)));
    QCOMPARE(QColor(finder).name(), QString::fromStdString(encoder::colourText(chosen.foreground)));
}

void TestColours::svgShapes_data()
{
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QStringList>("shapes");

    QTest::newRow("black on white as before") << "black"
                                              << "white" << QStringList{"rect #fff", "path #000"};
    // A colour shortens when both digits of each pair are equal: #ff0000 becomes #f00, while
    // #fffff0 ends in the unequal pair f0 and stays long.
    QTest::newRow("colours, short where they can be")
        << "#ff0000"
        << "#fffff0" << QStringList{"rect #fffff0", "path #f00"};
    QTest::newRow("transparent: no background shape")
        << "navy"
        << "transparent" << QStringList{"path #000080"};
}

void TestColours::svgShapes()
{
    QFETCH(QString, foreground);
    QFETCH(QString, background);
    QFETCH(QStringList, shapes);
    const QByteArray svg = imageOf(
        optionsWith(colours(qPrintable(foreground), qPrintable(background)), encoder::Format::Svg),
        QStringLiteral("shapes"));
    QCOMPARE(shapesOf(svg), shapes);
}

// A colour JPEG is in colour, with every chroma sample; gray colours stay a
// grayscale JPEG; a transparent background is refused before any drawing.
void TestColours::jpegColours()
{
    const QByteArray coloured =
        imageOf(optionsWith(colours("darkred", "#fff8e7"), encoder::Format::Jpeg),
                QStringLiteral("colour"));
    QImage image;
    QVERIFY(image.loadFromData(coloured, "JPEG"));
    QVERIFY(!image.isGrayscale());
    const QColor corner = image.pixelColor(0, 0);
    // JPEG is lossy, so the colour #fff8e7 (255, 248, 231) is compared within a margin. The corner
    // lies in the flat quiet zone, where 3 steps are enough.
    QVERIFY2(std::abs(corner.red() - 255) <= 3 && std::abs(corner.green() - 248) <= 3 &&
                 std::abs(corner.blue() - 231) <= 3,
             qPrintable(corner.name()));
    // One pixel further in than in the PNG test: pixel 13 is the middle of the module covering 12
    // to 14, away from its edges. The blur of nearby edges still reaches it, hence the wider
    // margin around darkred (139, 0, 0).
    const QColor finder = image.pixelColor(4 * 3 + 1, 4 * 3 + 1);
    QVERIFY2(std::abs(finder.red() - 139) <= 16 && finder.green() <= 12 && finder.blue() <= 12,
             qPrintable(finder.name()));

    const QByteArray gray = imageOf(optionsWith(colours("#333", "#eee"), encoder::Format::Jpeg),
                                    QStringLiteral("gray"));
    QVERIFY(image.loadFromData(gray, "JPEG"));
    QVERIFY(image.isGrayscale());

    try {
        // Building the request alone must throw; no text is handed over and no image is made.
        batch::encoderRequestFor(
            optionsWith(colours("black", "transparent"), encoder::Format::Jpeg));
        QFAIL("transparent JPEG taken");
    } catch (const encoder::Failure& failure) {
        QCOMPARE(QString::fromStdString(failure.key()), QStringLiteral("background"));
        QVERIFY2(QString::fromUtf8(failure.what()).contains(QStringLiteral("png or svg")),
                 failure.what());
    }
}

void TestColours::readsBackInEveryFormat_data()
{
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<QString>("background");
    QTest::addColumn<encoder::Format>("format");
    QTest::addColumn<bool>("reversed");

    // Row names start with the format's name, which keeps them distinct and lets one row be run by
    // itself.
    for (const encoder::Format format :
         {encoder::Format::Jpeg, encoder::Format::Png, encoder::Format::Svg}) {
        const char* word = encoder::formatName(format);
        QTest::addRow("%s brand colours", word) << "#003366"
                                                << "#fff5e1" << format << false;
        QTest::addRow("%s reversed", word) << "white"
                                           << "#202060" << format << true;
        // JPEG has no transparency, and encoderRequestFor would throw for such a row, as
        // jpegColours checks.
        if (format != encoder::Format::Jpeg)
            QTest::addRow("%s transparent", word) << "darkgreen"
                                                  << "transparent" << format << false;
    }
}

// Every coloured image reads back as its text; a reversed one only as a
// reader that tries reversed codes reads it, and says so.
void TestColours::readsBackInEveryFormat()
{
    QFETCH(QString, foreground);
    QFETCH(QString, background);
    QFETCH(encoder::Format, format);
    QFETCH(bool, reversed);

    // The ü lies outside ASCII, so the read-back also shows that the text's encoding survives the
    // trip.
    const QString text = QStringLiteral("https://example.com/ü?id=42");
    const QByteArray bytes =
        imageOf(optionsWith(colours(qPrintable(foreground), qPrintable(background)), format), text);
    QVERIFY(!bytes.isEmpty());
    // Starts as the opposite of what is expected, so the last comparison passes only if
    // checkItemImage really wrote the flag.
    bool readReversed = !reversed;
    // An empty result means the image read back as the text. Comparing with QString() instead of
    // testing for emptiness makes a failure print the problem reported.
    QCOMPARE(batch::checkItemImage(bytes, format, text, &readReversed), QString());
    QCOMPARE(readReversed, reversed);
}

void TestColours::dialogShowsContrastAndPreview()
{
    options::ColoursDialog dialog(optionsWith(colours("#777", "white"), encoder::Format::Png),
                                  QStringLiteral("preview"));
    auto* line = child<QLabel>(dialog, QStringLiteral("ContrastLine"));
    // 81.6 % is shown as 81: the dialog cuts the figure like the message of checkContrast.
    QCOMPARE(line->text(), QStringLiteral("Symbol contrast 81 % (grade A)."));
    QCOMPARE(child<QPushButton>(dialog, QStringLiteral("ForegroundButton"))->text(),
             QStringLiteral("#777777"));
    const QPixmap shown = child<QLabel>(dialog, QStringLiteral("ColoursPreview"))->pixmap();
    // Checked first, since a null pixmap has no pixel to read in the next comparison.
    QVERIFY(!shown.isNull());
    // The preview is drawn in the colours: its corner in the background.
    QCOMPARE(shown.toImage().pixelColor(0, 0).name(), QStringLiteral("#ffffff"));

    // Transparent: judged on white, the background button off.
    child<QCheckBox>(dialog, QStringLiteral("TransparentBox"))->setChecked(true);
    // The label fetched before the click on the box is read again: the dialog updates it in place,
    // at once, without a turn of the event loop. The figure stays at 81 % because the background
    // was white already.
    QCOMPARE(line->text(), QStringLiteral("Symbol contrast 81 % (grade A), judged on white."));
    QVERIFY(!child<QPushButton>(dialog, QStringLiteral("BackgroundButton"))->isEnabled());
    QVERIFY(dialog.colours().transparent);
    // The preview has to keep its alpha channel; painted onto an opaque pixmap, the corner would
    // not be clear.
    QCOMPARE(child<QLabel>(dialog, QStringLiteral("ColoursPreview"))
                 ->pixmap()
                 .toImage()
                 .pixelColor(0, 0)
                 .alpha(),
             0);
}

void TestColours::dialogRefusesLowContrast()
{
    options::ColoursDialog dialog(optionsWith(colours("yellow", "white"), encoder::Format::Png),
                                  QStringLiteral("pale"));
    const QString line = child<QLabel>(dialog, QStringLiteral("ContrastLine"))->text();
    // The line gives the colours as colourText writes them, not as they were typed: "yellow"
    // appears as #ffff00.
    QVERIFY2(line.startsWith(QStringLiteral("Symbol contrast 7 % (grade F). #ffff00 on #ffffff")),
             qPrintable(line));
    // The dialog refuses by disabling OK, so colours that a run would reject cannot be accepted.
    QVERIFY(!child<QDialogButtonBox>(dialog, QString())->button(QDialogButtonBox::Ok)->isEnabled());

    // A transparent background for a JPEG run is refused too.
    options::ColoursDialog jpeg(optionsWith(colours("black", "transparent"), encoder::Format::Jpeg),
                                QStringLiteral("jpeg"));
    // Black judged on white has full contrast, so it is the format, not the colours, that turns OK
    // off here.
    QVERIFY2(child<QLabel>(jpeg, QStringLiteral("ContrastLine"))
                 ->text()
                 .contains(QStringLiteral("png or svg")),
             qPrintable(child<QLabel>(jpeg, QStringLiteral("ContrastLine"))->text()));
    QVERIFY(!child<QDialogButtonBox>(jpeg, QString())->button(QDialogButtonBox::Ok)->isEnabled());

    // Reversed: taken, with a warning.
    options::ColoursDialog reversed(optionsWith(colours("white", "navy"), encoder::Format::Png),
                                    QStringLiteral("reversed"));
    QVERIFY(child<QLabel>(reversed, QStringLiteral("ContrastLine"))
                ->text()
                .contains(QStringLiteral("Warning: ")));
    QVERIFY(
        child<QDialogButtonBox>(reversed, QString())->button(QDialogButtonBox::Ok)->isEnabled());
}

void TestColours::dialogPicksThroughTheColourPicker()
{
    ScriptedPlatform platform;
    // Default colours are black on white; the checks of the picker's first colour and of the
    // unchanged background below rest on that.
    options::ColoursDialog dialog(optionsWith(encoder::Colours(), encoder::Format::Png),
                                  QStringLiteral("picked"));
    // The picker opens on the colour shown and gives back the one chosen.
    QColor opened;
    // The answer has to be queued before the click, because the click opens a modal picker and
    // returns when that has closed. For the same reason the captured reference to "opened" is
    // still valid when the answer runs. Returning true accepts the dialog, false cancels it.
    platform.dialogAnswers.enqueue([&opened](QDialog& modal) {
        auto* picker = qobject_cast<QColorDialog*>(&modal);
        if (!picker)
            return false;
        opened = picker->currentColor();
        picker->setCurrentColor(QColor(0x12, 0x34, 0x56));
        return true;
    });
    QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("ForegroundButton")),
                      Qt::LeftButton);
    QCOMPARE(opened, QColor(Qt::black));
    QCOMPARE(QString::fromStdString(encoder::colourText(dialog.colours().foreground)),
             QStringLiteral("#123456"));
    // A cancelled picker changes nothing.
    platform.dialogAnswers.enqueue([](QDialog& modal) {
        qobject_cast<QColorDialog*>(&modal)->setCurrentColor(Qt::red);
        return false;
    });
    QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("BackgroundButton")),
                      Qt::LeftButton);
    // The picker stood on red when it was cancelled, so a dialog that took over its current colour
    // regardless would fail here. The foreground chosen earlier must survive as well.
    QVERIFY(dialog.colours().background == encoder::kWhite);
    QCOMPARE(child<QPushButton>(dialog, QStringLiteral("ForegroundButton"))->text(),
             QStringLiteral("#123456"));
}

// Supplies main() with the application object that widgets and pixmaps need. The moc file is
// included after it because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestColours)
#include "test_colours.moc"
