// The read-back check against real images, from the built QRCode encoder and from the
// qrencode command (an independent producer of PNG and SVG), and against damaged, blank,
// foreign and missing files.
#include "BrandMark.h"
#include "batch/CommandLine.h"
#include "pipeline/ItemImage.h"
#include "util/DisplayText.h"
#include "verify/OwnImages.h"
#include "verify/ReadBack.h"

#include "encoder/colour.h"
#include "encoder/logo.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <png.h>
#include <zlib.h>

using verify::ImageFormat;
using verify::ReadBack;
using Outcome = verify::ReadBack::Outcome;

// QFETCH and addColumn carry these enums through QVariant, which takes a type registered with
// QMetaType. The macro specialises a template, so it has to stand at global scope and before the
// first addColumn that names the type.
Q_DECLARE_METATYPE(verify::ImageFormat)
Q_DECLARE_METATYPE(verify::ReadBack::Outcome)

namespace verify {
// Names in failure output instead of numbers.
char* toString(ReadBack::Outcome outcome)
{
    // Indexed by the enumerator's integer value, so the names must stay in the order in which
    // Outcome declares its values. An outcome added there needs its name here, or the index runs
    // past the array.
    static const char* const names[] = {"Match", "Mismatch", "NoSymbol", "Unreadable"};
    // Qt Test finds this overload through the namespace of its argument and frees the returned
    // text with delete[], which is why a qstrdup copy is returned and not the literal itself.
    return qstrdup(names[int(outcome)]);
}
} // namespace verify

namespace {

// Both program paths come from macros set by the build. This one is joined by literal
// concatenation, so VARNHOLT_APP_DIR has to expand to a quoted string.
const QString kEncoder = QStringLiteral(VARNHOLT_APP_DIR "/QRCode");
const QString kQrencode = QStringLiteral(QRENCODE_PATH);
// Applied separately to the start and to the end of a program, so one run may block for up to two
// of these spans before it counts as failed.
constexpr int kTimeoutMs = 60000;

enum class Producer { QRCode, Qrencode };

struct Symbol
{
    QString text;
    // A starting version, not a fixed one: the capacity rows ask for 7 with a text of 2331 bytes
    // that needs version 40. A version 7 symbol is 45 modules wide (17 + 4 * 7), 53 with a margin
    // of 4 on both sides; the view boxes and blank images below count on that 53.
    int version = 7;
    QString level = QStringLiteral("M");
    int moduleSize = 4;
};

// Serves both as the file extension and as the word after format= on the encoder's command line,
// so a change here changes the call as well as the file names.
QString suffix(ImageFormat format)
{
    // Without a default label the compiler can warn when a new format is left out. The return
    // after the switch is reached just for a value outside the enumerators.
    switch (format) {
    case ImageFormat::Jpeg:
        return QStringLiteral("jpg");
    case ImageFormat::Png:
        return QStringLiteral("png");
    case ImageFormat::Svg:
        return QStringLiteral("svg");
    }
    return QString();
}

// The defaults describe a run that did not succeed, so a Run counts as good only after runProgram
// has filled it in.
struct Run
{
    bool ok = false;
    int exitCode = -1;
    QByteArray errorOutput;
};

// Starts the program directly, without a shell, so quotes, backslashes, blanks and line breaks in
// an argument arrive unchanged. It blocks until the program ends or the time is up; a program
// still running then is killed when the local QProcess is destroyed.
Run runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    Run run;
    const bool finished = process.waitForStarted(kTimeoutMs) && process.waitForFinished(kTimeoutMs);
    run.exitCode = process.exitCode();
    run.errorOutput = process.readAllStandardError();
    // The exit code means something only after a normal exit, so a crash or a timeout has to be
    // ruled out as well before 0 counts as success.
    run.ok = finished && process.exitStatus() == QProcess::NormalExit && run.exitCode == 0;
    return run;
}

// The encoder called as the application calls it, Byte mode, plus format= for PNG and SVG.
Run runEncoder(const Symbol& symbol, ImageFormat format, const QString& output)
{
    QStringList arguments = {
        QStringLiteral("type=encode"),
        QStringLiteral("data=") + batch::dataValue(symbol.text),
        QStringLiteral("encoding=Byte"),
        QStringLiteral("version=%1").arg(symbol.version),
        QStringLiteral("correctionlevel=") + symbol.level,
        QStringLiteral("size=%1").arg(symbol.moduleSize),
        QStringLiteral("output=") + output,
    };
    // The value written by dataValue and this key depend on the same text: the encoder has to be
    // told to undo the escapes exactly when there are some. Added for a text without escapes, the
    // key would turn a literal %3D into an equals sign.
    if (batch::needsPercentEscape(symbol.text))
        arguments << QStringLiteral("escape=percent");
    if (format != ImageFormat::Jpeg)
        arguments << QStringLiteral("format=") + suffix(format);
    return runProgram(kEncoder, arguments);
}

// The options ask for Byte mode (-8), a starting version, the level, the module size and a margin
// of 4 modules. The -- ends the options, so a text that begins with a dash is still taken as data.
// Whatever is not Svg comes out as PNG, and the rows therefore pair this producer with Png and Svg
// alone.
Run runQrencode(const Symbol& symbol, ImageFormat format, const QString& output)
{
    return runProgram(kQrencode,
                      {QStringLiteral("-8"), QStringLiteral("-t"),
                       format == ImageFormat::Svg ? QStringLiteral("SVG") : QStringLiteral("PNG"),
                       QStringLiteral("-v"), QString::number(symbol.version), QStringLiteral("-l"),
                       symbol.level, QStringLiteral("-s"), QString::number(symbol.moduleSize),
                       QStringLiteral("-m"), QStringLiteral("4"), QStringLiteral("-o"), output,
                       QStringLiteral("--"), symbol.text});
}

// An unreadable file and an empty one both give empty bytes. Callers notice by looking at the
// content: svgUnits searches for markup, faults asks for more than 100 bytes, utf8Marker compares
// with a made image.
QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// WriteOnly truncates, so a shorter second content leaves no tail of an earlier one under the same
// name. A partial write gives false.
bool writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A text of exactly `bytes` UTF-8 bytes mixing one-, two-, three- and four-byte characters.
QString textOfBytes(qsizetype bytes)
{
    // This piece is 32 bytes long in UTF-8. For 2331 bytes, 72 pieces give 2304 and the second
    // loop adds 27 times x.
    const QString piece = QStringLiteral("Grüße 東京 🙂 \"q\" \\ = %3D\t");
    QString text;
    // Whole pieces only, so no multi-byte character is ever cut. The padding below is one byte a
    // step, which is what lets the text end on the exact byte count.
    while (text.toUtf8().size() + piece.toUtf8().size() <= bytes)
        text += piece;
    while (text.toUtf8().size() < bytes)
        text += u'x';
    return text;
}

// The most bytes a version 40 symbol at level M holds in Byte mode.
constexpr qsizetype kCapacity40M = 2331;

// The text in the expected.* fixtures and in the images made in process. It holds an equals sign,
// which also separates key and value on the encoder's command line, and characters outside ASCII,
// so it takes the UTF-8 marker when that is asked for. kOther differs just in the city name, so a
// check that compared loosely would be noticed.
const QString kExpected = QStringLiteral("Grüße aus Köln = 東京 🙂");
const QString kOther = QStringLiteral("Grüße aus Bonn = 東京 🙂");

// The pixels libpng gives for a PNG file in 8-bit gray, transparency on white: what the
// check read before the narrow reader, and reads for every file that reader does not take.
verify::GrayPicture libpngPicture(const QByteArray& bytes)
{
    // Uses libpng's simplified interface. A failure at either step is reported through problem, so
    // callers ask isValid before they use the pixels.
    verify::GrayPicture picture;
    png_image image;
    // The simplified interface takes a zeroed structure with its version set; leftover stack bytes
    // would be read as pointers to state from an earlier call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.constData(), std::size_t(bytes.size()))) {
        picture.problem = QStringLiteral("unreadable");
        return picture;
    }
    // Set between the two read calls: the first fills in the file's own format, and both
    // PNG_IMAGE_SIZE and the conversion in the second go by the value found here.
    image.format = PNG_FORMAT_GRAY;
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    const png_color white = {255, 255, 255};
    // The gray format has no alpha, so transparent pixels are laid on the given white. A row
    // stride of 0 means rows packed without padding, width bytes each, which is why width can
    // serve as the stride when the pixels are judged later.
    if (!png_image_finish_read(&image, &white, picture.pixels.data(), 0, nullptr))
        picture.problem = QStringLiteral("unreadable");
    picture.width = int(image.width);
    picture.height = int(image.height);
    return picture;
}

// A PNG chunk with its length and checksum.
QByteArray pngChunk(const char* type, const QByteArray& content)
{
    // Builds length, type, content and checksum. The length counts the content alone while the
    // checksum covers type and content, so a chunk is 12 bytes longer than its content; the tests
    // below use that 12 to find chunk borders.
    QByteArray chunk;
    const auto put32 = [&chunk](quint32 n) {
        // Most significant byte first, as PNG stores its numbers: 13 becomes 0, 0, 0, 13.
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.append(char((n >> shift) & 0xFF));
    };
    put32(quint32(content.size()));
    const QByteArray body = QByteArray(type, 4) + content;
    chunk += body;
    put32(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    return chunk;
}

// A logo for the encoder: "mark", a red disc with soft edges and a blue square on
// transparent (many colours where they meet), or "flat", one colour throughout.
std::shared_ptr<const encoder::LogoPicture> logoPicture(const QString& kind)
{
    // The 120 by 120 picture is used for the one-colour logo; for "mark" the whole image is
    // replaced, size included. The code below therefore takes the width and height from the
    // converted image. A kind other than "mark" gives the flat logo.
    QImage image(120, 120, QImage::Format_ARGB32);
    if (kind == QLatin1String("mark"))
        image = brandMark();
    else
        image.fill(QColor(200, 30, 60));
    // RGBA8888 fixes the order of the bytes in memory as red, green, blue, alpha on every machine.
    // ARGB32 is a 32-bit number whose byte order depends on the processor, so its lines could not
    // be copied as bytes.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    std::vector<unsigned char> pixels(std::size_t(rgba.width()) * std::size_t(rgba.height()) * 4);
    // Copied line by line into a buffer without gaps, four bytes a pixel, so the result does not
    // depend on how QImage lays out its lines.
    for (int y = 0; y < rgba.height(); ++y)
        std::copy_n(rgba.constScanLine(y), std::size_t(rgba.width()) * 4,
                    pixels.data() + std::size_t(y) * std::size_t(rgba.width()) * 4);
    return encoder::makeLogoPicture(rgba.width(), rgba.height(), std::move(pixels));
}

// An image of the expected text made in process, as varnholt-batch makes it; a logo
// (logoPicture's kinds) at 20 %, level H.
QByteArray madeImage(ImageFormat format, const QString& version, int quietZone,
                     const QString& moduleSize, const QString& colours, int dpi, bool caption,
                     const QString& logo = QString())
{
    // Options not set here keep their defaults, and the image is made in this process without
    // starting the encoder program. The callers check the bytes themselves before relying on them.
    batch::ImageOptions options;
    options.format = format;
    options.version = version;
    options.quietZone = quietZone;
    options.moduleSize = moduleSize;
    options.dpi = dpi;
    // A non-empty value has to be two words with a single space between them, since pair[1] is
    // read without a check. With "#777 transparent" the foreground is parsed and the background
    // colour is left at its default, with the transparent flag set instead.
    if (!colours.isEmpty()) {
        const QStringList pair = colours.split(u' ');
        options.colours.foreground = encoder::parseColour("foreground", pair[0].toStdString());
        if (pair[1] == QLatin1String("transparent"))
            options.colours.transparent = true;
        else
            options.colours.background =
                encoder::parseColour("background", pair[1].toStdString());
    }
    if (caption)
        options.caption = captions::Caption::Text;
    // The logo hides modules in the middle of the symbol, and the error correction has to restore
    // them; H is the level that can restore the most.
    if (!logo.isEmpty()) {
        options.correctionLevel = QStringLiteral("H");
        options.logo = logoPicture(logo);
        options.logoPercent = 20;
    }
    const batch::ItemImage image = batch::makeItemImage(
        batch::encoderRequestFor(options), kExpected,
        batch::captionFor(options, kExpected, QString(), 1));
    return image.bytes;
}

} // namespace

// Stands here and not with the other two because Producer is declared in the unnamed namespace
// above, and the macro has to be at global scope.
Q_DECLARE_METATYPE(Producer)

class TestReadBack : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared, initTestCase first, and calls the slot
    // named like a test plus _data for its rows. A slot whose name does not match its test exactly
    // leaves that test without its rows.
    void initTestCase();
    void matches_data();
    void matches();
    void svgUnits_data();
    void svgUnits();
    void faults_data();
    void faults();
    void messages_data();
    void messages();
    void concurrentReads();
    void quietZones_data();
    void quietZones();
    void utf8Marker_data();
    void utf8Marker();
    void ownImages_data();
    void ownImages();
    void ownSvgChanged_data();
    void ownSvgChanged();
    void ownPngChanged_data();
    void ownPngChanged();
    void ownPalettePngChanged_data();
    void ownPalettePngChanged();

private:
    // Makes an image of `symbol` with the producer and returns its path; the empty text when
    // none was made.
    QString produce(Producer producer, const Symbol& symbol, ImageFormat format,
                    const QString& name);
    // Only joins the folder and the name; the file need not exist. The "missing file" rows rely on
    // that.
    QString fixture(const QString& name) const { return m_dir.filePath(name); }

    // Shared by all tests and removed with its contents when the test object goes. Tests write
    // under names of their own (match, units, changed-, marked), so the files made in initTestCase
    // stay as they are for the tests that read them.
    QTemporaryDir m_dir;
};

// Prepares the files the later tests read. When a check fails here, Qt Test does not run the other
// test functions, so a missing program shows up once and not as a long list of failures.
void TestReadBack::initTestCase()
{
    QVERIFY2(QFileInfo(kEncoder).isExecutable(), qPrintable(kEncoder + " is not built"));
    // Asking for the version is a cheap way to learn that the command exists and starts, before
    // any row depends on it.
    QVERIFY2(runProgram(kQrencode, {QStringLiteral("-V")}).ok,
             "the qrencode command is missing: install the Debian package qrencode");
    QVERIFY(m_dir.isValid());

    // The images the fault rows start from, as the application makes them; and qrencode's
    // SVG image, whose markup svgUnits changes.
    const Symbol expected{kExpected};
    // Encoded correctly but with the wrong text, so these images reach the comparison of the bytes
    // and fail there, not at decoding.
    const Symbol other{kOther};
    for (ImageFormat format : {ImageFormat::Jpeg, ImageFormat::Png, ImageFormat::Svg}) {
        const QString ext = suffix(format);
        QVERIFY(!produce(Producer::QRCode, expected, format, QStringLiteral("expected.") + ext)
                     .isEmpty());
        QVERIFY(
            !produce(Producer::QRCode, other, format, QStringLiteral("other.") + ext).isEmpty());
    }
    QVERIFY(!produce(Producer::Qrencode, expected, ImageFormat::Svg, QStringLiteral("qrencode.svg"))
                 .isEmpty());
    // 212 pixels are 53 modules of 4 pixels, the size of a version 7 symbol with its margin. The
    // blank images thus have the size of a real one and lack just the symbol.
    QImage white(212, 212, QImage::Format_Grayscale8);
    white.fill(255);
    QVERIFY(white.save(fixture(QStringLiteral("white.jpg")), "JPEG"));
    QVERIFY(white.save(fixture(QStringLiteral("white.png")), "PNG"));
    QVERIFY(writeWholeFile(fixture(QStringLiteral("white.svg")),
                           "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 53 53\">"
                           "<rect width=\"53\" height=\"53\" fill=\"#fff\"/></svg>"));
    QVERIFY(writeWholeFile(fixture(QStringLiteral("empty")), QByteArray()));
    QVERIFY(writeWholeFile(fixture(QStringLiteral("text.svg")), "this is not XML\n"));
    // Well-formed as XML, unlike text.svg, so it passes the parser and is turned away for its root
    // element.
    QVERIFY(writeWholeFile(fixture(QStringLiteral("page.svg")),
                           "<html><body><p>not a picture</p></body></html>"));
    // The folder and the pipe carry a .jpg name, so the name gives no hint and the kind of file
    // has to be looked up. Nobody opens the pipe for writing.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.jpg")));
    QCOMPARE(::mkfifo(QFile::encodeName(fixture(QStringLiteral("pipe.jpg"))).constData(), 0600), 0);
}

QString TestReadBack::produce(Producer producer, const Symbol& symbol, ImageFormat format,
                              const QString& name)
{
    const QString path = fixture(name);
    // Rows share a file name. Without this, an image left by an earlier row would pass for the
    // output of a program that wrote nothing.
    QFile::remove(path);
    if (producer == Producer::QRCode) {
        const Run run = runEncoder(symbol, format, path);
        if (!run.ok)
            qWarning("QRCode failed: %s", run.errorOutput.constData());
    } else {
        const Run run = runQrencode(symbol, format, path);
        if (!run.ok)
            qWarning("qrencode failed: %s", run.errorOutput.constData());
    }
    // What counts is that a regular file exists, not the exit code; a failed run is logged as a
    // warning with the program's own error text, which explains an empty path to whoever reads the
    // test output.
    return QFileInfo(path).isFile() ? path : QString();
}

// Every text comes back byte for byte from every producer and format.
void TestReadBack::matches_data()
{
    QTest::addColumn<Producer>("producer");
    QTest::addColumn<ImageFormat>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("moduleSize");

    // Chosen for what can go wrong between the command line and the symbol: the equals sign
    // separates key and value, %3D must not be unescaped when it is part of the text, and blanks
    // at the ends must not be trimmed.
    const QList<QPair<const char*, QString>> texts = {
        {"plain", QStringLiteral("Hello, world")},
        {"UTF-8", QStringLiteral("Grüße 東京 🙂")},
        {"tabs", QStringLiteral("one\ttwo\t\tthree\t")},
        {"quotes", QStringLiteral("\"double\" and 'single' and \"unbalanced")},
        {"backslashes", QStringLiteral("C:\\folder\\file.txt \\\\server\\ end\\")},
        {"equals", QStringLiteral("a=b==c=")},
        {"literal %3D", QStringLiteral("50%3D and 100% = 1")},
        {"line breaks", QStringLiteral("first\nsecond\r\nthird")},
        {"blanks around", QStringLiteral("  spaced  ")},
        {"Latin-1 range", QStringLiteral("àéîõü ÿ ß ¡¿ «»")},
        {"capacity 40-M", textOfBytes(kCapacity40M)},
    };
    // Pairs a producer with a format it can write; qrencode has no JPEG row for that reason.
    struct Source
    {
        const char* name;
        Producer producer;
        ImageFormat format;
    };
    const Source sources[] = {
        {"QRCode JPEG", Producer::QRCode, ImageFormat::Jpeg},
        {"qrencode PNG", Producer::Qrencode, ImageFormat::Png},
        {"qrencode SVG", Producer::Qrencode, ImageFormat::Svg},
        {"QRCode PNG", Producer::QRCode, ImageFormat::Png},
        {"QRCode SVG", Producer::QRCode, ImageFormat::Svg},
    };
    // Five sources with eleven texts give 55 rows at 4 pixels a module. The loop after it adds 66
    // more: two sizes, eleven texts, three raster sources.
    for (const Source& source : sources) {
        for (const auto& [name, text] : texts)
            QTest::addRow("%s, %s", source.name, name)
                << source.producer << source.format << text << 4;
    }
    // The smallest modules: JPEG's block artefacts and pure reading still agree.
    for (int moduleSize : {1, 2}) {
        // No SVG here: these rows are about how few pixels a module can have in a raster image. At
        // 1 pixel the capacity text's version 40 symbol is 177 pixels wide without its margin.
        for (const auto& [name, text] : texts) {
            QTest::addRow("QRCode JPEG, %s, %d px", name, moduleSize)
                << Producer::QRCode << ImageFormat::Jpeg << text << moduleSize;
            QTest::addRow("QRCode PNG, %s, %d px", name, moduleSize)
                << Producer::QRCode << ImageFormat::Png << text << moduleSize;
            QTest::addRow("qrencode PNG, %s, %d px", name, moduleSize)
                << Producer::Qrencode << ImageFormat::Png << text << moduleSize;
        }
    }
}

void TestReadBack::matches()
{
    QFETCH(Producer, producer);
    QFETCH(ImageFormat, format);
    QFETCH(QString, text);
    QFETCH(int, moduleSize);

    // Sets the text and leaves the other members at their defaults, so the requested version is 7
    // and the level M in all rows.
    Symbol symbol{text};
    symbol.moduleSize = moduleSize;
    const QString path =
        produce(producer, symbol, format, QStringLiteral("match.") + suffix(format));
    QVERIFY(!path.isEmpty());

    const ReadBack result = verify::readBack(path, format, text.toUtf8());
    // The capacity row draws one path of far more than 32,767 commands, which some SVG
    // readers (Qt SVG among them) cut short.
    QCOMPARE(result.outcome, Outcome::Match);
    // A match leaves found, problem and the message empty, so an empty message can be taken as
    // success.
    QCOMPARE(result.found, QByteArray());
    QCOMPARE(result.problem, QString());
    QCOMPARE(verify::readBackMessage(text, result), QString());
}

// An SVG image reads whatever unit its view box counts in.
void TestReadBack::svgUnits_data()
{
    // The two columns belong together: the view box height divided by the scale has to be 53
    // modules, as in 530 / 10 or 5.3 / 0.1, or the symbol would be cut off or would not fill the
    // box.
    QTest::addColumn<QString>("viewBox");
    QTest::addColumn<QString>("scale");

    QTest::newRow("a module per unit") << "0 0 53 53"
                                       << "1";
    QTest::newRow("ten units per module") << "0 0 530 530"
                                          << "10";
    // Drawn 4 pixels per unit, a module would be less than a pixel.
    QTest::newRow("a tenth of a module per unit") << "0 0 5.3 5.3"
                                                  << "0.1";
    // Here 53 modules of 2 units fill the height of 106 and half of the width of 212, so the
    // reader also has to cope with a picture that is not square.
    QTest::newRow("a module in 2 units, wide box") << "0 0 212 106"
                                                   << "2";
}

void TestReadBack::svgUnits()
{
    QFETCH(QString, viewBox);
    QFETCH(QString, scale);

    // qrencode's image of a version 7 symbol: a view box of 53 modules around one group.
    QString svg = QString::fromUtf8(readWholeFile(fixture(QStringLiteral("qrencode.svg"))));
    // Checked before the replacements, because QString::replace silently does nothing when the
    // text is not found, and the test would then read the unchanged image and pass.
    const QString modules = QStringLiteral("viewBox=\"0 0 53 53\"");
    QVERIFY(svg.contains(modules));
    QVERIFY(svg.contains(QStringLiteral("<g id=\"QRcode\">")));
    svg.replace(modules, QStringLiteral("viewBox=\"%1\"").arg(viewBox));
    // With this attribute a box is stretched to the image's shape; without it the drawing keeps
    // its proportions, which the wide box needs for its modules to stay square.
    svg.replace(QStringLiteral("preserveAspectRatio=\"none\""), QString());
    // Opens an outer group that scales the whole drawing. The replacement after it closes that
    // group just before the end of the document; the two belong together, or the file is no longer
    // well-formed.
    svg.replace(QStringLiteral("<g id=\"QRcode\">"),
                QStringLiteral("<g transform=\"scale(%1)\"><g id=\"QRcode\">").arg(scale));
    svg.replace(QStringLiteral("</svg>"), QStringLiteral("</g></svg>"));
    const QString path = fixture(QStringLiteral("units.svg"));
    QVERIFY(writeWholeFile(path, svg.toUtf8()));

    const ReadBack result = verify::readBack(path, ImageFormat::Svg, kExpected.toUtf8());
    QCOMPARE(result.outcome, Outcome::Match);
}

// A wrong, blank, damaged, foreign or missing file never passes, and each says why.
void TestReadBack::faults_data()
{
    // The file is a fixture's name, and the claimed format is passed on its own, so a row can pair
    // any file with any claim.
    QTest::addColumn<QString>("file");   // in the fixture folder
    QTest::addColumn<QString>("change"); // "" none; "half": cut in half; "end": last 2 bytes
                                         // cut off; "flip": one middle byte inverted
    QTest::addColumn<ImageFormat>("claimed");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QByteArray>("found");
    QTest::addColumn<QString>("problem"); // a part of the problem text

    const QByteArray other = kOther.toUtf8();
    const auto J = ImageFormat::Jpeg;
    const auto P = ImageFormat::Png;
    const auto S = ImageFormat::Svg;

    // In a mismatch the bytes that were read come back in found; in the other outcomes listed here
    // found stays empty.
    QTest::newRow("other text, JPEG") << "other.jpg"
                                      << "" << J << Outcome::Mismatch << other << "";
    QTest::newRow("other text, PNG") << "other.png"
                                     << "" << P << Outcome::Mismatch << other << "";
    QTest::newRow("other text, SVG") << "other.svg"
                                     << "" << S << Outcome::Mismatch << other << "";

    // These files decode without trouble, which is what separates NoSymbol from Unreadable: the
    // picture is there but holds no code.
    QTest::newRow("blank, JPEG") << "white.jpg"
                                 << "" << J << Outcome::NoSymbol << QByteArray() << "";
    QTest::newRow("blank, PNG") << "white.png"
                                << "" << P << Outcome::NoSymbol << QByteArray() << "";
    QTest::newRow("blank, SVG") << "white.svg"
                                << "" << S << Outcome::NoSymbol << QByteArray() << "";

    QTest::newRow("JPEG cut in half") << "expected.jpg"
                                      << "half" << J << Outcome::Unreadable << QByteArray()
                                      << "the JPEG image could not be decoded";
    // All pixels are there, only the end marker is missing: still a damaged file.
    QTest::newRow("JPEG without its end") << "expected.jpg"
                                          << "end" << J << Outcome::Unreadable << QByteArray()
                                          << "the JPEG image could not be decoded";
    // Cut in half or short by two bytes, the file no longer closes with a complete IEND chunk, and
    // both rows expect that to be reported in place of a decoder error.
    QTest::newRow("PNG cut in half") << "expected.png"
                                     << "half" << P << Outcome::Unreadable << QByteArray()
                                     << "the PNG file does not end with its IEND";
    QTest::newRow("PNG without its end") << "expected.png"
                                         << "end" << P << Outcome::Unreadable << QByteArray()
                                         << "the PNG file does not end with its IEND";
    // A checksum catches every changed byte.
    QTest::newRow("PNG with a changed byte") << "expected.png"
                                             << "flip" << P << Outcome::Unreadable << QByteArray()
                                             << "the PNG image could not be decoded";
    QTest::newRow("SVG cut in half")
        << "expected.svg"
        << "half" << S << Outcome::Unreadable << QByteArray() << "the file is not well-formed XML";

    // Images of the right text, but not in the format claimed.
    QTest::newRow("PNG as JPEG") << "expected.png"
                                 << "" << J << Outcome::Unreadable << QByteArray()
                                 << "the file is not a JPEG image but a PNG image";
    QTest::newRow("SVG as JPEG") << "expected.svg"
                                 << "" << J << Outcome::Unreadable << QByteArray()
                                 << "the file is not a JPEG image but XML or HTML text";
    QTest::newRow("JPEG as PNG") << "expected.jpg"
                                 << "" << P << Outcome::Unreadable << QByteArray()
                                 << "the file is not a PNG image but a JPEG image";
    QTest::newRow("SVG as PNG") << "expected.svg"
                                << "" << P << Outcome::Unreadable << QByteArray()
                                << "the file is not a PNG image but XML or HTML text";
    QTest::newRow("PNG as SVG") << "expected.png"
                                << "" << S << Outcome::Unreadable << QByteArray()
                                << "the file is not an SVG image but a PNG image";
    QTest::newRow("JPEG as SVG") << "expected.jpg"
                                 << "" << S << Outcome::Unreadable << QByteArray()
                                 << "the file is not an SVG image but a JPEG image";

    // The expected text stops after the line number because faults compares just the beginning;
    // the column and the parser's own wording may vary.
    QTest::newRow("SVG not XML") << "text.svg"
                                 << "" << S << Outcome::Unreadable << QByteArray()
                                 << "the file is not well-formed XML (line 1:";
    QTest::newRow("SVG holding HTML")
        << "page.svg"
        << "" << S << Outcome::Unreadable << QByteArray()
        << "the file is not an SVG image (its root element is <html>)";

    // An empty or missing file is reported in the same words whatever format is claimed. No
    // fixture is called "missing", which is what makes the second row work.
    for (const auto& [name, format] :
         {qMakePair("JPEG", J), qMakePair("PNG", P), qMakePair("SVG", S)}) {
        QTest::addRow("empty file, %s", name)
            << "empty"
            << "" << format << Outcome::Unreadable << QByteArray() << "the file is empty";
        QTest::addRow("missing file, %s", name)
            << "missing"
            << "" << format << Outcome::Unreadable << QByteArray() << "the file does not exist";
    }
    QTest::newRow("folder") << "folder.jpg"
                            << "" << J << Outcome::Unreadable << QByteArray()
                            << "the path is a folder";
    // Reading a pipe would wait for a writer for ever.
    QTest::newRow("pipe") << "pipe.jpg"
                          << "" << J << Outcome::Unreadable << QByteArray()
                          << "the path is not a regular file";
}

void TestReadBack::faults()
{
    QFETCH(QString, file);
    QFETCH(QString, change);
    QFETCH(ImageFormat, claimed);
    QFETCH(Outcome, outcome);
    QFETCH(QByteArray, found);
    QFETCH(QString, problem);

    QString path = fixture(file);
    // The change is made to a copy named changed-, so the fixture stays intact for later rows and
    // for concurrentReads.
    if (!change.isEmpty()) {
        QByteArray bytes = readWholeFile(path);
        // Catches a fixture that could not be read, which would arrive as empty bytes, and makes
        // sure that half a file and a middle byte mean something.
        QVERIFY(bytes.size() > 100);
        // Any word other than "half" and "end" inverts the middle byte: 0x0F becomes 0xF0, so the
        // byte is sure to differ whatever it was.
        if (change == QLatin1String("half"))
            bytes.truncate(bytes.size() / 2);
        else if (change == QLatin1String("end"))
            bytes.chop(2);
        else
            bytes[bytes.size() / 2] = char(~bytes.at(bytes.size() / 2));
        path = fixture(QStringLiteral("changed-") + file);
        QVERIFY(writeWholeFile(path, bytes));
    }

    const ReadBack result = verify::readBack(path, claimed, kExpected.toUtf8());
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.found, found);
    // The problem is compared by its beginning, since some texts go on with details from the
    // decoder. Outcomes other than Unreadable must not carry a problem at all.
    if (outcome == Outcome::Unreadable)
        QVERIFY2(result.problem.startsWith(problem), qPrintable(result.problem));
    else
        QCOMPARE(result.problem, QString());

    // All rows here fail, so all messages share this frame: the text that was encoded first, the
    // reason in the middle, and the statement that nothing was saved at the end.
    const QString message = verify::readBackMessage(kExpected, result);
    QVERIFY(message.startsWith(QStringLiteral("String ") + kExpected +
                               QStringLiteral(" was encoded, but ")));
    QVERIFY(message.endsWith(QStringLiteral(". It was not saved.")));
    if (outcome == Outcome::Mismatch)
        QVERIFY(message.contains(QStringLiteral("(read: ") + kOther + u')'));
    if (outcome == Outcome::Unreadable)
        QVERIFY(message.contains(result.problem));
}

// The messages in full, long texts shortened as everywhere else.
void TestReadBack::messages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QByteArray>("found");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("message");

    // Long enough to be shortened. The check below it makes sure of that, as the rows build their
    // expected messages with the same function and would otherwise agree even if it shortened
    // nothing.
    const QString longText(300, u'x');
    const QString shortened = shortenedForDisplay(longText);
    QVERIFY(shortened.endsWith(QStringLiteral("… (300 characters)")));

    QTest::newRow("mismatch")
        << QStringLiteral("abc") << Outcome::Mismatch << QByteArray("abd") << QString()
        << QStringLiteral("String abc was encoded, but the image does not read back as the same "
                          "text (read: abd). It was not saved.");
    QTest::newRow("mismatch, UTF-8 read")
        << QStringLiteral("Grüße") << Outcome::Mismatch << QStringLiteral("Grüsse 🙂").toUtf8()
        << QString()
        << QStringLiteral("String Grüße was encoded, but the image does not read back as the same "
                          "text (read: Grüsse 🙂). It was not saved.");
    // Both the encoded text and the text read are shortened, each on its own, so two long texts
    // cannot flood the message.
    QTest::newRow("mismatch, long both")
        << longText << Outcome::Mismatch << QByteArray(300, 'y') << QString()
        << QStringLiteral("String ") + shortened +
               QStringLiteral(" was encoded, but the image does not read back as the same text "
                              "(read: ") +
               shortenedForDisplay(QString(300, u'y')) + QStringLiteral("). It was not saved.");
    QTest::newRow("no symbol")
        << QStringLiteral("abc") << Outcome::NoSymbol << QByteArray() << QString()
        << QStringLiteral("String abc was encoded, but no QR code could be read from the image. "
                          "It was not saved.");
    QTest::newRow("unreadable")
        << longText << Outcome::Unreadable << QByteArray()
        << QStringLiteral("the file is not a JPEG image but a PNG image")
        << QStringLiteral("String ") + shortened +
               QStringLiteral(" was encoded, but the image file could not be read: the file is "
                              "not a JPEG image but a PNG image. It was not saved.");
    QTest::newRow("match") << QStringLiteral("abc") << Outcome::Match << QByteArray() << QString()
                           << QString();
}

void TestReadBack::messages()
{
    QFETCH(QString, text);
    QFETCH(Outcome, outcome);
    QFETCH(QByteArray, found);
    QFETCH(QString, problem);
    QFETCH(QString, message);

    // Filled in by hand, so the wording is tested without an image and independently of the
    // decoders.
    ReadBack result;
    result.outcome = outcome;
    result.found = found;
    result.problem = problem;
    QCOMPARE(verify::readBackMessage(text, result), message);
}

// Several threads checking at once each get their own, correct answers.
void TestReadBack::concurrentReads()
{
    // All that the threads share is constant except the counter, which is atomic. The list is
    // const, so reading an element never makes QList detach.
    const QByteArray expected = kExpected.toUtf8();
    const QList<QPair<QString, ImageFormat>> images = {
        {fixture(QStringLiteral("expected.jpg")), ImageFormat::Jpeg},
        {fixture(QStringLiteral("expected.png")), ImageFormat::Png},
        {fixture(QStringLiteral("expected.svg")), ImageFormat::Svg},
        {fixture(QStringLiteral("other.jpg")), ImageFormat::Jpeg},
    };
    constexpr int kThreads = 4;
    constexpr int kRounds = 10;
    std::atomic<int> right{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Takes t by value because the loop goes on changing it while the threads run; the rest is
        // taken by reference and outlives them, since they are joined before the function ends.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                for (qsizetype i = 0; i < images.size(); ++i) {
                    // Thread t starts at image t, so thread 2 reads images 2, 3, 0, 1. Different
                    // formats are thus decoded at the same time, not the same file in step.
                    const auto& [path, format] = images[(i + t) % images.size()];
                    const ReadBack result = verify::readBack(path, format, expected);
                    const bool isOther = path.endsWith(QLatin1String("other.jpg"));
                    // Correct answers are only counted here. A failing QCOMPARE returns from the
                    // function it stands in, which would be the lambda and not the test, so the
                    // comparison waits until the threads have ended.
                    right += isOther ? result.outcome == Outcome::Mismatch &&
                                           result.found == kOther.toUtf8()
                                     : result.outcome == Outcome::Match;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // 4 threads, 10 rounds and 4 images make 160 correct answers; a single wrong one lowers the
    // count.
    QCOMPARE(right.load(), kThreads * kRounds * int(images.size()));
}

// A captioned image lays out its text with Qt fonts, which take a GUI application.
QTEST_MAIN(TestReadBack)
void TestReadBack::quietZones_data()
{
    QTest::addColumn<ImageFormat>("format");
    QTest::addColumn<int>("quietZone");
    QTest::addColumn<QString>("moduleSize");
    QTest::addColumn<QString>("codeMm"); // with 300 dpi; empty: none
    for (const ImageFormat format : {ImageFormat::Jpeg, ImageFormat::Png, ImageFormat::Svg}) {
        // Five widths at two module sizes, plus one row with a size in millimetres, give 11 rows
        // for each of the three formats. Width 0 leaves the symbol touching the edge of the image.
        for (const int modules : {0, 1, 2, 4, 10}) {
            for (const char* size : {"1", "4"})
                QTest::addRow("%s, %d modules, %s px", qPrintable(suffix(format)), modules, size)
                    << format << modules << QString(size) << QString();
        }
        // 20 mm at 300 dpi are about 236 pixels (20 / 25.4 * 300), a size not derived from a whole
        // number of pixels chosen per module.
        QTest::addRow("%s, no quiet zone, 20 mm at 300 dpi", qPrintable(suffix(format)))
            << format << 0 << QStringLiteral("4") << QStringLiteral("20");
    }
}

// The check proves a code of any quiet zone, the narrow ones read on a light
// margin as on a label, whichever way its size was chosen.
void TestReadBack::quietZones()
{
    QFETCH(ImageFormat, format);
    QFETCH(int, quietZone);
    QFETCH(QString, moduleSize);
    QFETCH(QString, codeMm);

    batch::ImageOptions options;
    options.format = format;
    options.moduleSize = moduleSize;
    options.quietZone = quietZone;
    // The resolution goes with the millimetres, which need it to become pixels; the other rows
    // leave both at their defaults.
    if (!codeMm.isEmpty()) {
        options.codeMm = codeMm;
        options.dpi = 300;
    }
    const batch::ItemImage image = batch::makeItemImage(batch::encoderRequestFor(options), kExpected);
    QVERIFY2(image.made(), qPrintable(image.reason));
    // checkItemImage answers with an empty text when the image is good and with a reason when it
    // is not, hence the empty text here and the non-empty one below for the wrong text.
    QCOMPARE(batch::checkItemImage(image.bytes, format, kExpected), QString());
    // And a symbol of other text is still told apart.
    QVERIFY(!batch::checkItemImage(image.bytes, format, kOther).isEmpty());
}

void TestReadBack::utf8Marker_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mode"); // the encoding= word; empty: automatic
    QTest::addColumn<ImageFormat>("format");
    QTest::addColumn<bool>("marked"); // the symbol carries ECI 26
    const QString utf8 = kExpected;
    const QString ascii = QStringLiteral("https://example.com/a?b=1");
    for (const ImageFormat format : {ImageFormat::Jpeg, ImageFormat::Png, ImageFormat::Svg}) {
        const QByteArray ext = suffix(format).toLatin1();
        QTest::addRow("%s, UTF-8, Byte", ext.constData())
            << utf8 << QStringLiteral("Byte") << format << true;
        // Mixes characters outside ASCII, a run of digits and capital letters with the mode left
        // to the encoder, so the marker is also tested where the encoder is free to choose how to
        // write each part.
        QTest::addRow("%s, UTF-8 with digits, automatic", ext.constData())
            << QStringLiteral("Größe 0123456789012345 ABCDEF") << QString() << format << true;
    }
    // A plain ASCII text takes no marker, in any mode.
    QTest::newRow("png, ASCII, Byte") << ascii << QStringLiteral("Byte") << ImageFormat::Png << false;
    QTest::newRow("png, ASCII, automatic") << ascii << QString() << ImageFormat::Png << false;
    QTest::newRow("png, digits, Numeric")
        << QStringLiteral("0123456789") << QStringLiteral("Numeric") << ImageFormat::Png << false;
    // The largest UTF-8 text a version 40 symbol at level M holds with the marker.
    QTest::newRow("png, capacity 40-M less the marker")
        << textOfBytes(kCapacity40M - 2) << QStringLiteral("Byte") << ImageFormat::Png << true;
}

// With eci=utf8 a text that is not plain ASCII carries the UTF-8 designator, and
// the check still matches its data bytes; the QRCode program and the library in
// process make the same bytes; without the key, and for plain ASCII, the bytes are
// those of a code without it.
void TestReadBack::utf8Marker()
{
    QFETCH(QString, text);
    QFETCH(QString, mode);
    QFETCH(ImageFormat, format);
    QFETCH(bool, marked);

    // Two images are made from the same options, and eci is the one thing set between them, so a
    // difference in their bytes can come from the marker alone.
    batch::ImageOptions options;
    options.encodingWord = mode;
    // The smallest version is asked for, and the texts that do not fit it make the symbol grow;
    // the capacity row ends up at version 40.
    options.version = QStringLiteral("1");
    options.format = format;
    options.moduleSize = QStringLiteral("2");
    const batch::ItemImage plain = batch::makeItemImage(batch::encoderRequestFor(options), text);
    options.eci = encoder::Eci::Utf8;
    const batch::ItemImage image = batch::makeItemImage(batch::encoderRequestFor(options), text);
    QVERIFY2(plain.made(), qPrintable(plain.reason));
    QVERIFY2(image.made(), qPrintable(image.reason));
    // Holds in both directions: a marked text must change the bytes, and a text that takes no
    // marker must leave them identical.
    QCOMPARE(image.bytes == plain.bytes, !marked);

    const ReadBack result = verify::readBackBytes(image.bytes, format, text.toUtf8());
    QCOMPARE(result.outcome, Outcome::Match);
    // The outcome alone would not show whether the marker is there, because the data bytes match
    // with and without it. The eci flag is what tells the two images apart.
    QCOMPARE(result.eci, marked);
    const ReadBack without = verify::readBackBytes(plain.bytes, format, text.toUtf8());
    QCOMPARE(without.outcome, Outcome::Match);
    QVERIFY(!without.eci);

    // The QRCode program: eci=utf8 gives the library's bytes; eci=none and no key
    // give the plain ones.
    const QString path = fixture(QStringLiteral("marked.") + suffix(format));
    // These arguments have to say the same as the options above, version 1 and size 2 included,
    // because the files are compared byte for byte with the images made in process. An option
    // added there needs its key here.
    QStringList arguments = {
        QStringLiteral("type=encode"),
        QStringLiteral("data=") + batch::dataValue(text),
        QStringLiteral("encoding=") + mode,
        QStringLiteral("version=1"),
        QStringLiteral("correctionlevel=M"),
        QStringLiteral("size=2"),
        QStringLiteral("output=") + path,
        QStringLiteral("format=") + QLatin1String(encoder::formatName(format)),
    };
    if (batch::needsPercentEscape(text))
        arguments << QStringLiteral("escape=percent");
    // The empty string stands for a call without the key; *eci is then the terminating zero, and
    // nothing is appended.
    for (const char* eci : {"eci=utf8", "eci=none", ""}) {
        // The three calls write to one path, so the old file is removed first; otherwise the
        // output of the call before could be compared again.
        QFile::remove(path);
        const QStringList call = *eci ? arguments + QStringList{QLatin1String(eci)} : arguments;
        const Run run = runProgram(kEncoder, call);
        QVERIFY2(run.ok, run.errorOutput.constData());
        QCOMPARE(readWholeFile(path), qstrcmp(eci, "eci=utf8") == 0 ? image.bytes : plain.bytes);
    }
}

void TestReadBack::ownImages_data()
{
    QTest::addColumn<ImageFormat>("format");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("quietZone");
    QTest::addColumn<QString>("moduleSize");
    QTest::addColumn<QString>("colours"); // "foreground background"; empty: black on white
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("caption");
    QTest::addColumn<QString>("logo"); // madeImage's kinds; empty: none
    QTest::addColumn<bool>("taken"); // by the narrow reader; else left to the general one

    for (const ImageFormat format : {ImageFormat::Png, ImageFormat::Svg}) {
        const QString kind = suffix(format);
        // Requested versions: the 31 bytes of kExpected are more than a version 1 symbol can hold,
        // so that row gives a larger one. Version 7 is 45 modules wide, 25 is 117 and 40 is 177.
        for (const char* version : {"1", "7", "25", "40"}) {
            for (const int quietZone : {0, 4}) {
                // With 1 pixel a module and no quiet zone the width is odd, so in a 1-bit image
                // the rows do not end on a byte border: 45 pixels take 5 bytes and 5 bits. The
                // padding bits must not turn up as pixels.
                for (const char* size : {"1", "4"})
                    QTest::addRow("%s, version %s, quiet zone %d, %s px", qPrintable(kind),
                                  version, quietZone, size)
                        << format << QString(version) << quietZone << QString(size) << QString()
                        << 0 << false << QString() << true;
            }
        }
        QTest::addRow("%s, 300 dpi", qPrintable(kind))
            << format << QStringLiteral("7") << 4 << QStringLiteral("4") << QString() << 300
            << false << QString() << true;
        // A PNG in colours is a 1-bit palette image, its gray from libpng's own palette.
        QTest::addRow("%s, navy on cream", qPrintable(kind))
            << format << QStringLiteral("7") << 4 << QStringLiteral("4")
            << QStringLiteral("#003366 #fff5e1") << 0 << false << QString() << true;
        QTest::addRow("%s, gray on transparent", qPrintable(kind))
            << format << QStringLiteral("3") << 2 << QStringLiteral("2")
            << QStringLiteral("#777 transparent") << 0 << false << QString() << true;
        QTest::addRow("%s, odd greens", qPrintable(kind))
            << format << QStringLiteral("5") << 4 << QStringLiteral("3")
            << QStringLiteral("#12ab34 #fedcba") << 0 << false << QString() << true;
        // A caption's text is drawn by librsvg; a captioned PNG is a 4-bit gray one.
        QTest::addRow("%s, caption", qPrintable(kind))
            << format << QStringLiteral("7") << 4 << QStringLiteral("4") << QString() << 0 << true
            << QString() << (format == ImageFormat::Png);
        // A captioned PNG in colours: a 4-bit palette of 16 steps.
        QTest::addRow("%s, caption in colours", qPrintable(kind))
            << format << QStringLiteral("7") << 4 << QStringLiteral("4")
            << QStringLiteral("#5b2a86 #fdf6e3") << 0 << true << QString()
            << (format == ImageFormat::Png);
    }
    // A PNG with a logo: an 8-bit palette (2 bits for a logo of one colour), a tRNS chunk
    // over a transparent background. An SVG image with a logo is left to librsvg.
    for (const ImageFormat format : {ImageFormat::Png, ImageFormat::Svg}) {
        // The logo rows ask for version 14, 73 modules wide, to leave room around the logo at
        // level H.
        const QString kind = suffix(format);
        const bool png = format == ImageFormat::Png;
        QTest::addRow("%s, logo", qPrintable(kind))
            << format << QStringLiteral("14") << 4 << QStringLiteral("4")
            << QStringLiteral("#1a3c6e #fdf6e3") << 0 << false << QStringLiteral("mark") << png;
        // The remaining logo rows vary palette, transparency and caption of a PNG. For SVG the one
        // row above is enough to show that such an image is not taken.
        if (!png)
            continue;
        QTest::addRow("%s, logo, black on white, 300 dpi", qPrintable(kind))
            << format << QStringLiteral("14") << 0 << QStringLiteral("3") << QString() << 300
            << false << QStringLiteral("mark") << true;
        QTest::addRow("%s, logo on transparent", qPrintable(kind))
            << format << QStringLiteral("14") << 4 << QStringLiteral("4")
            << QStringLiteral("#1a3c6e transparent") << 0 << false << QStringLiteral("mark")
            << true;
        QTest::addRow("%s, logo and caption", qPrintable(kind))
            << format << QStringLiteral("14") << 4 << QStringLiteral("4")
            << QStringLiteral("#1a3c6e #fdf6e3") << 0 << true << QStringLiteral("mark") << true;
        QTest::addRow("%s, logo of one colour", qPrintable(kind))
            << format << QStringLiteral("14") << 4 << QStringLiteral("5")
            << QStringLiteral("#1a3c6e transparent") << 0 << false << QStringLiteral("flat")
            << true;
    }
}

// The narrow readers take the encoder's own files and give the very pixels the general
// decoders give; what they do not take is left to the general decoders.
void TestReadBack::ownImages()
{
    QFETCH(ImageFormat, format);
    QFETCH(QString, version);
    QFETCH(int, quietZone);
    QFETCH(QString, moduleSize);
    QFETCH(QString, colours);
    QFETCH(int, dpi);
    QFETCH(bool, caption);
    QFETCH(QString, logo);
    QFETCH(bool, taken);

    // The picture is read by both the general decoder and the narrow reader, and the general one
    // sets the standard. It must succeed in all rows, also where the narrow reader is expected to
    // decline.
    const QByteArray bytes =
        madeImage(format, version, quietZone, moduleSize, colours, dpi, caption, logo);
    QVERIFY(!bytes.isEmpty());
    verify::GrayPicture own;
    const verify::GrayPicture general =
        format == ImageFormat::Png ? libpngPicture(bytes) : verify::svgPicture(bytes);
    QVERIFY(general.isValid());
    const bool ownTaken = format == ImageFormat::Png ? verify::ownPngPicture(bytes, &own)
                                                     : verify::ownSvgPicture(bytes, 2, &own);
    // Checked in both directions: declining a file meant to be taken is a failure too, although
    // the check would still give the right answer through the general decoder. Without this, a
    // narrow reader that declined everything would go unnoticed.
    QCOMPARE(ownTaken, taken);
    if (taken) {
        QCOMPARE(own.width, general.width);
        QCOMPARE(own.height, general.height);
        QVERIFY(own.pixels == general.pixels);
    }
    // Goes through the whole check, whichever reader it ends up using, so the rows not taken are
    // also shown to be read correctly by the general way.
    QCOMPARE(verify::readBackBytes(bytes, format, kExpected.toUtf8()).outcome, Outcome::Match);
    QCOMPARE(verify::readBackBytes(bytes, format, kOther.toUtf8()).outcome, Outcome::Mismatch);
}

// The image changed here is version 7 with a quiet zone of 4, so its view box is 53 units wide and
// black is written as #000. The search texts depend on that and on the exact markup the encoder
// writes.
void TestReadBack::ownSvgChanged_data()
{
    QTest::addColumn<QByteArray>("from"); // the first occurrence is replaced
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<bool>("taken");

    // Still exactly the encoder's layout: read, and read as librsvg draws it.
    QTest::newRow("a module more") << QByteArray("d=\"M") << QByteArray("d=\"M1 1h1v1h-1zm") << true;
    QTest::newRow("upper-case colour") << QByteArray("fill=\"#000\"") << QByteArray("fill=\"#0A0B0C\"") << true;
    // Anything else goes to librsvg.
    QTest::newRow("transform") << QByteArray("<path ") << QByteArray("<path transform=\"scale(2)\" ") << false;
    // An invisible path: a reader that skipped the unknown attribute would find a symbol that
    // nobody sees when the image is shown.
    QTest::newRow("opacity") << QByteArray("<path ") << QByteArray("<path fill-opacity=\"0\" ") << false;
    QTest::newRow("comment") << QByteArray("<path") << QByteArray("<!-- x --><path") << false;
    QTest::newRow("entity") << QByteArray("<svg") << QByteArray("<!DOCTYPE svg [<!ENTITY a \"b\">]><svg") << false;
    QTest::newRow("second path") << QByteArray("</svg>") << QByteArray("<path d=\"M0 0h9v9h-9z\"/></svg>") << false;
    QTest::newRow("after the end") << QByteArray("</svg>\n") << QByteArray("</svg>\n<x/>") << false;
    QTest::newRow("no end") << QByteArray("</svg>\n") << QByteArray("") << false;
    // 999 lies far beyond the 53 units of the view box; written into a pixel buffer unchecked,
    // such a module would land outside it.
    QTest::newRow("outside the view box") << QByteArray("d=\"M") << QByteArray("d=\"M999 0h1v1h-1zm") << false;
    QTest::newRow("negative start") << QByteArray("d=\"M") << QByteArray("d=\"M-1 0h1v1h-1zm") << false;
    QTest::newRow("empty run") << QByteArray("d=\"M") << QByteArray("d=\"M1 1h0v1h-0zm") << false;
    QTest::newRow("two rows high") << QByteArray("v1h") << QByteArray("v2h") << false;
    // The way back is drawn in two steps, the first of length 0. The shape is the same, but it is
    // not the form the encoder writes, and that is what decides.
    QTest::newRow("open rectangle") << QByteArray("v1h-") << QByteArray("v1h-0h-") << false;
    // 01 and 1 are the same number to an SVG renderer; the narrow reader goes by the spelling and
    // declines.
    QTest::newRow("leading zero") << QByteArray("d=\"M") << QByteArray("d=\"M01 1h1v1h-1zm") << false;
    QTest::newRow("huge number") << QByteArray("d=\"M") << QByteArray("d=\"M1234567 1h1v1h-1zm") << false;
    // Ends the path with empty data and puts the old data into an attribute of an unknown element,
    // so the text is still in the file but draws nothing.
    QTest::newRow("no path data") << QByteArray("d=\"M") << QByteArray("d=\"\"/><x a=\"") << false;
    QTest::newRow("colour name") << QByteArray("fill=\"#000\"") << QByteArray("fill=\"red\"") << false;
    QTest::newRow("short colour") << QByteArray("fill=\"#000\"") << QByteArray("fill=\"#00\"") << false;
    // Puts a 1 before the existing digits, so that a height of 212 would become 1212 while the
    // width stays.
    QTest::newRow("not square") << QByteArray("height=\"") << QByteArray("height=\"1") << false;
    QTest::newRow("view box not square") << QByteArray("viewBox=\"0 0 53 53") << QByteArray("viewBox=\"0 0 53 54") << false;
    QTest::newRow("view box moved") << QByteArray("viewBox=\"0 0") << QByteArray("viewBox=\"1 0") << false;
    // One unit short, so the right-hand column of the view box is no longer covered by the
    // background.
    QTest::newRow("small background") << QByteArray("<rect width=\"53\"") << QByteArray("<rect width=\"52\"") << false;
    QTest::newRow("soft edges") << QByteArray("crispEdges") << QByteArray("geometricPrecision") << false;
}

// An SVG image that is not exactly the encoder's is never read by the narrow reader;
// one that is, however it was changed, is read as librsvg draws it.
void TestReadBack::ownSvgChanged()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(bool, taken);

    QByteArray bytes = madeImage(ImageFormat::Svg, QStringLiteral("7"), 4, QStringLiteral("4"),
                                 QString(), 0, false);
    // Only the first occurrence is changed. The check after it fails a row whose search text is no
    // longer in the encoder's output, which would otherwise test the unchanged image.
    const qsizetype at = bytes.indexOf(from);
    QVERIFY2(at >= 0, from.constData());
    bytes.replace(at, from.size(), to);
    verify::GrayPicture own;
    QCOMPARE(verify::ownSvgPicture(bytes, 2, &own), taken);
    if (taken) {
        const verify::GrayPicture general = verify::svgPicture(bytes);
        QVERIFY(general.isValid());
        QCOMPARE(own.width, general.width);
        QVERIFY(own.pixels == general.pixels);
    }
}

void TestReadBack::ownPngChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<Outcome>("outcome"); // of the whole check, libpng's for what is not taken

    QTest::newRow("text chunk") << "tEXt" << Outcome::Match;
    QTest::newRow("gamma chunk") << "gAMA" << Outcome::Match;
    // The chunk checksum is computed anew over the changed bytes, so it cannot reveal the change;
    // the compressed data itself has to.
    QTest::newRow("pixel changed, checksum mended") << "pixel" << Outcome::Unreadable;
    QTest::newRow("checksum wrong") << "crc" << Outcome::Unreadable;
    QTest::newRow("header after the pixels") << "late pHYs" << Outcome::Match;
}

// A PNG image changed in any way the narrow reader does not know is left to libpng.
void TestReadBack::ownPngChanged()
{
    QFETCH(QString, change);
    QFETCH(Outcome, outcome);

    const QByteArray original = madeImage(ImageFormat::Png, QStringLiteral("7"), 4,
                                          QStringLiteral("4"), QString(), 0, false);
    verify::GrayPicture own;
    // The unchanged image has to be taken first. Otherwise the refusal at the end could have a
    // reason other than the change.
    QVERIFY(verify::ownPngPicture(original, &own));
    // The search finds the chunk's type, and its length stands in the 4 bytes before it. When
    // nothing is found the result is -5, which the next check catches; a real chunk starts after
    // the 8 bytes of the signature.
    const qsizetype idat = original.indexOf("IDAT") - 4;
    QVERIFY(idat > 8);
    QByteArray bytes = original;
    if (change == QLatin1String("tEXt")) {
        // The content holds a zero byte, so its length is given explicitly: 7 letters, the zero
        // and the x make 9. Taken as a plain C string it would end after the keyword.
        bytes.insert(idat, pngChunk("tEXt", QByteArray("Comment\0x", 9)));
    } else if (change == QLatin1String("gAMA")) {
        bytes.insert(idat, pngChunk("gAMA", QByteArray("\0\0\xAF\xC8", 4)));
    } else if (change == QLatin1String("late pHYs")) {
        // The IEND chunk has no content and is 12 bytes long, so this position lies right before
        // it and after all pixel data.
        bytes.insert(bytes.size() - 12, pngChunk("pHYs", QByteArray("\0\0\x0E\xC4\0\0\x0E\xC4\1", 9)));
    } else {
        // The chunk's length is stored with the highest byte first. The content starts 8 bytes
        // into the chunk, after length and type.
        const quint32 length = quint32(qFromBigEndian<quint32>(bytes.constData() + idat));
        QByteArray content = bytes.mid(idat + 8, length);
        content[content.size() / 2] = char(~content.at(content.size() / 2));
        QByteArray chunk = pngChunk("IDAT", content);
        // For "crc" the checksum is spoiled on top of the changed content; for "pixel" it is left
        // correct for the new content.
        if (change == QLatin1String("crc"))
            chunk[chunk.size() - 1] = char(~chunk.at(chunk.size() - 1));
        // Replaces the whole old chunk, content plus 12 bytes. The new one has the same length, so
        // the chunks after it keep their places.
        bytes.replace(idat, qsizetype(length) + 12, chunk);
    }
    QVERIFY(!verify::ownPngPicture(bytes, &own));
    QCOMPARE(verify::readBackBytes(bytes, ImageFormat::Png, kExpected.toUtf8()).outcome, outcome);
}

void TestReadBack::ownPalettePngChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("palette cut to two entries") << "short palette";
    QTest::newRow("a second palette") << "second palette";
    QTest::newRow("palette after the pixels") << "late palette";
    QTest::newRow("transparency longer than the palette") << "long tRNS";
    QTest::newRow("transparency before the palette") << "early tRNS";
}

// A palette PNG changed in any way the narrow reader does not know is left to libpng, and
// judged as libpng's pixels are.
void TestReadBack::ownPalettePngChanged()
{
    QFETCH(QString, change);

    // The logo with soft edges is used because it needs a palette with many colours, so that
    // cutting the palette to two entries leaves pixels pointing past its end.
    const QByteArray original =
        madeImage(ImageFormat::Png, QStringLiteral("14"), 4, QStringLiteral("4"),
                  QStringLiteral("#1a3c6e #fdf6e3"), 0, false, QStringLiteral("mark"));
    verify::GrayPicture own;
    QVERIFY(verify::ownPngPicture(original, &own));
    const qsizetype plte = original.indexOf("PLTE") - 4;
    QVERIFY(plte > 8);
    const quint32 length = quint32(qFromBigEndian<quint32>(original.constData() + plte));
    const QByteArray palette = original.mid(plte + 8, length);
    const QByteArray chunk = original.mid(plte, qsizetype(length) + 12);
    QByteArray bytes = original;
    const qsizetype afterPalette = plte + chunk.size();
    if (change == QLatin1String("short palette")) {
        // An entry is three bytes, red, green and blue, so 6 bytes are two entries. pngChunk gives
        // the shorter palette a matching length and checksum, leaving its size as the one thing
        // out of order.
        bytes.replace(plte, chunk.size(), pngChunk("PLTE", palette.left(6)));
    } else if (change == QLatin1String("second palette")) {
        bytes.insert(afterPalette, chunk);
    } else if (change == QLatin1String("late palette")) {
        // Removed first and inserted afterwards, so that bytes.size() in the next line is already
        // that of the shorter file and still points just before IEND.
        bytes.remove(plte, chunk.size());
        bytes.insert(bytes.size() - 12, chunk);
    } else if (change == QLatin1String("long tRNS")) {
        // One alpha value more than there are colours: a palette of 48 bytes has 16 entries, and
        // the chunk gets 17 values.
        bytes.insert(afterPalette, pngChunk("tRNS", QByteArray(palette.size() / 3 + 1, '\xff')));
    } else {
        bytes.insert(plte, pngChunk("tRNS", QByteArray(2, '\x80')));
    }
    QVERIFY(!verify::ownPngPicture(bytes, &own));
    const verify::GrayPicture general = libpngPicture(bytes);
    // Computed from libpng's result and not written into the rows, because libpng may refuse one
    // of these files and still give pixels for another. Whatever it makes of a file, the whole
    // check has to come to the same outcome.
    const Outcome expected =
        general.isValid()
            ? verify::readBackGray(general.pixels.data(), general.width, general.height,
                                   general.width, kExpected.toUtf8())
                  .outcome
            : Outcome::Unreadable;
    QCOMPARE(verify::readBackBytes(bytes, ImageFormat::Png, kExpected.toUtf8()).outcome, expected);
}

#include "test_read_back.moc"
