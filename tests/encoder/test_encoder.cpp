// Black-box tests of the QRCode encoder. The built program is started as the application
// starts it; every image is read back with zbarimg (SVG after rsvg-convert has drawn it) and
// its header and pixels are checked.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include "NumericCases.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kEncoder = QStringLiteral(QRCODE_PATH);
const QString kZbarimg = QStringLiteral(ZBARIMG_PATH);
const QString kRsvgConvert = QStringLiteral(RSVG_CONVERT_PATH);
const QString kQrencode = QStringLiteral(QRENCODE_PATH);
constexpr int kQuietZone = 4;
constexpr int kProcessTimeoutMs = 120000;

struct EncoderRun
{
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

EncoderRun runEncoder(const QStringList& arguments, const QString& workingDirectory = {})
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(kEncoder, arguments);
    EncoderRun run;
    run.finished = process.waitForStarted() && process.waitForFinished(kProcessTimeoutMs);
    run.exitStatus = process.exitStatus();
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The seven arguments in the order the application passes them.
QStringList encodeArguments(const QString& data, const QString& encoding, const QString& version,
                            const QString& level, const QString& size, const QString& output)
{
    return {"type=encode",
            "data=" + data,
            "encoding=" + encoding,
            "version=" + version,
            "correctionlevel=" + level,
            "size=" + size,
            "output=" + output};
}

// The arguments with format= and dpi= added after them; an empty format or a dpi of 0 leaves
// that key out.
QStringList withImageKeys(QStringList arguments, const QString& format, int dpi)
{
    if (!format.isEmpty())
        arguments << "format=" + format;
    if (dpi > 0)
        arguments << "dpi=" + QString::number(dpi);
    return arguments;
}

// The arguments the application passes for `text`: every "=" sent as "%3D"; and when the text
// itself holds "%3D", every "%" first sent as "%25" and escape=percent added at the end.
QStringList argumentsForText(const QString& text, const QString& output)
{
    const bool escape = text.contains(QLatin1String("%3D"));
    QString data = text;
    if (escape)
        data.replace('%', QLatin1String("%25"));
    data.replace('=', QLatin1String("%3D"));
    QStringList arguments = encodeArguments(data, "Byte", "1", "M", "2", output);
    if (escape)
        arguments << "escape=percent";
    return arguments;
}

// The exact bytes zbarimg reads from the image, or nothing when it finds no QR code.
std::optional<QByteArray> decodeImage(const QString& path)
{
    QProcess zbar;
    zbar.start(kZbarimg,
               {"--nodbus", "--raw", "-q", "-Sdisable", "-Sqrcode.enable", "-Sbinary", path});
    if (!zbar.waitForStarted() || !zbar.waitForFinished(kProcessTimeoutMs) ||
        zbar.exitStatus() != QProcess::NormalExit || zbar.exitCode() != 0)
        return std::nullopt;
    return zbar.readAllStandardOutput();
}

// The text zbarimg reads from the image, its character set honoured (an ECI designator)
// or guessed; nothing when it finds no QR code.
std::optional<QByteArray> decodeText(const QString& path)
{
    QProcess zbar;
    zbar.start(kZbarimg, {"--nodbus", "--raw", "-q", "-Sdisable", "-Sqrcode.enable", path});
    if (!zbar.waitForStarted() || !zbar.waitForFinished(kProcessTimeoutMs) ||
        zbar.exitStatus() != QProcess::NormalExit || zbar.exitCode() != 0)
        return std::nullopt;
    QByteArray text = zbar.readAllStandardOutput();
    if (text.endsWith('\n'))
        text.chop(1);
    return text;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Draws an SVG file as a PNG file with librsvg. With a dpi above 0 the drawing is made at that
// resolution, so that a size given in millimetres comes out at the pixels it stands for.
bool rasteriseSvg(const QString& svgPath, const QString& pngPath, int dpi)
{
    QStringList arguments;
    if (dpi > 0)
        arguments << "--dpi-x" << QString::number(dpi) << "--dpi-y" << QString::number(dpi);
    arguments << "--output" << pngPath << svgPath;
    QProcess rsvg;
    rsvg.start(kRsvgConvert, arguments);
    return rsvg.waitForStarted() && rsvg.waitForFinished(kProcessTimeoutMs) &&
           rsvg.exitStatus() == QProcess::NormalExit && rsvg.exitCode() == 0 &&
           QFileInfo(pngPath).size() > 0;
}

// The file a pixel reader can take for an image written in `format`: the image itself, or for
// SVG a PNG drawing of it next to it. Empty when the SVG cannot be drawn.
QString rasterFile(const QString& path, const QString& format, int dpi)
{
    if (format != "svg")
        return path;
    const QString drawn = path + ".drawn.png";
    QFile::remove(drawn);
    return rasteriseSvg(path, drawn, dpi) ? drawn : QString();
}

// The first bytes every file of the format starts with; an omitted format is JPEG.
QByteArray signatureOf(const QString& format)
{
    if (format == "png")
        return QByteArray("\x89PNG\r\n\x1a\n", 8);
    if (format == "svg")
        return "<?xml ";
    return QByteArray("\xff\xd8\xff", 3);
}

struct JpegFrame
{
    int width = 0;
    int height = 0;
    int components = 0;
};

// The frame header (SOFn segment) of a JPEG file: size and number of colour components.
std::optional<JpegFrame> readJpegFrame(const QByteArray& jpeg)
{
    const auto byte = [&jpeg](int at) { return static_cast<unsigned char>(jpeg[at]); };
    const auto word = [&byte](int at) { return (byte(at) << 8) | byte(at + 1); };
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return std::nullopt;
    int at = 2;
    while (at + 4 <= jpeg.size()) {
        if (byte(at) != 0xFF)
            return std::nullopt;
        const unsigned char marker = byte(at + 1);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const bool isFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrame) {
            if (at + 10 > jpeg.size())
                return std::nullopt;
            return JpegFrame{word(at + 7), word(at + 5), byte(at + 9)};
        }
        at += 2 + word(at + 2);
    }
    return std::nullopt;
}

std::optional<JpegFrame> readJpegFrameOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readJpegFrame(file.readAll());
}

// The JFIF header's resolution fields: the unit (0 none, 1 dots per inch, 2 per centimetre)
// and the horizontal and vertical density.
struct JfifDensity
{
    int units = -1;
    int x = 0;
    int y = 0;
};

std::optional<JfifDensity> readJfifDensity(const QByteArray& jpeg)
{
    const QByteArray start("\xff\xd8\xff\xe0", 4);
    if (jpeg.size() < 18 || !jpeg.startsWith(start) || jpeg.mid(6, 5) != QByteArray("JFIF\0", 5))
        return std::nullopt;
    const auto byte = [&jpeg](int at) { return static_cast<unsigned char>(jpeg[at]); };
    return JfifDensity{byte(13), (byte(14) << 8) | byte(15), (byte(16) << 8) | byte(17)};
}

struct PngHeader
{
    quint32 width = 0;
    quint32 height = 0;
    int bitDepth = 0;
    int colourType = -1;
    int interlace = -1;
    bool hasPhys = false;
    quint32 physX = 0;
    quint32 physY = 0;
    int physUnit = -1;
};

// The IHDR fields and the pHYs chunk of a PNG file, walked chunk by chunk up to IEND.
std::optional<PngHeader> readPngHeader(const QByteArray& png)
{
    const auto word = [&png](int at) {
        quint32 value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(png[at + i]);
        return value;
    };
    if (!png.startsWith(signatureOf("png")))
        return std::nullopt;
    PngHeader header;
    bool sawHeader = false;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = word(int(at));
        const QByteArray type = png.mid(at + 4, 4);
        const qsizetype data = at + 8;
        if (length > quint32(png.size()) || data + length + 4 > png.size())
            return std::nullopt;
        if (type == "IHDR" && length == 13) {
            header.width = word(int(data));
            header.height = word(int(data + 4));
            header.bitDepth = static_cast<unsigned char>(png[data + 8]);
            header.colourType = static_cast<unsigned char>(png[data + 9]);
            header.interlace = static_cast<unsigned char>(png[data + 12]);
            sawHeader = true;
        } else if (type == "pHYs" && length == 9) {
            header.hasPhys = true;
            header.physX = word(int(data));
            header.physY = word(int(data + 4));
            header.physUnit = static_cast<unsigned char>(png[data + 8]);
        } else if (type == "IEND") {
            return sawHeader ? std::optional<PngHeader>(header) : std::nullopt;
        }
        at = data + length + 4;
    }
    return std::nullopt;
}

// The width of a JPEG frame or of a PNG header.
std::optional<int> rasterWidth(const QString& path)
{
    const QByteArray bytes = readFile(path);
    if (const std::optional<PngHeader> png = readPngHeader(bytes)) {
        if (png->width != png->height)
            return std::nullopt;
        return int(png->width);
    }
    const std::optional<JpegFrame> frame = readJpegFrame(bytes);
    if (!frame || frame->width != frame->height || frame->components != 1)
        return std::nullopt;
    return frame->width;
}

// The root element's view box of an SVG file when it is "0 0 W W": its side W.
std::optional<int> svgViewBoxSide(const QByteArray& svg)
{
    QXmlStreamReader reader(svg);
    if (!reader.readNextStartElement())
        return std::nullopt;
    const QStringList box = reader.attributes().value("viewBox").toString().split(' ');
    bool numeric = false;
    const int side = box.value(2).toInt(&numeric);
    if (box.size() != 4 || box[0] != "0" || box[1] != "0" || box[3] != box[2] || !numeric)
        return std::nullopt;
    return side;
}

// The image as 8-bit gray pixels, or a null image when Qt cannot read it.
QImage grayPixels(const QString& path)
{
    QImage image(path);
    if (!image.isNull())
        image.convertTo(QImage::Format_Grayscale8);
    return image;
}

// Whether a pixel is the colour drawn, each channel within tolerance; a drawn colour of
// alpha 0 stands for any fully transparent pixel.
bool nearColour(const QColor& pixel, const QColor& drawn, int tolerance)
{
    if (drawn.alpha() == 0)
        return pixel.alpha() == 0;
    return std::abs(pixel.red() - drawn.red()) <= tolerance &&
           std::abs(pixel.green() - drawn.green()) <= tolerance &&
           std::abs(pixel.blue() - drawn.blue()) <= tolerance && pixel.alpha() == drawn.alpha();
}

// What zbarimg reads in the image laid on white, as on paper (saved at path).
std::optional<QByteArray> decodeOnWhite(const QImage& image, const QString& path)
{
    QImage onWhite(image.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter painter(&onWhite);
    painter.drawImage(0, 0, image);
    painter.end();
    if (!onWhite.save(path))
        return std::nullopt;
    return decodeImage(path);
}

QStringList folderEntries(const QString& path)
{
    return QDir(path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

int symbolModules(int version)
{
    return 17 + 4 * version;
}

// The version of a symbol whose image is `width` pixels wide at `size` pixels per module, or 0
// when the width fits no version with the quiet zone.
int versionFromWidth(int width, int size)
{
    if (size <= 0 || width % size != 0)
        return 0;
    const int modules = width / size - 2 * kQuietZone;
    if (modules < 21 || (modules - 17) % 4 != 0)
        return 0;
    return (modules - 17) / 4;
}

// A text of `length` characters that repeats `pattern`.
QByteArray repeated(const QByteArray& pattern, int length)
{
    QByteArray text;
    while (text.size() < length)
        text += pattern;
    return text.left(length);
}

const QByteArray kLetters = "The quick brown fox jumps over the lazy dog, again and again. ";
const QByteArray kDigits = "3141592653589793238462643383279502884197";
const QByteArray kAlphaNumericSet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

enum ModeFlag { Automatic = 1, Byte = 2, AlphaNumeric = 4, Numeric = 8 };

struct RoundTripText
{
    const char* name;
    QString sent;        // the data value as the application passes it
    QByteArray expected; // the bytes the symbol must hold
    int modes;           // the modes that can hold the text
};

QList<RoundTripText> roundTripTexts()
{
    const int anyText = Automatic | Byte;
    return {
        {"plain", "Hello, world", "Hello, world", anyText},
        {"escaped equals", "x%3D1&y%3D2", "x=1&y=2", anyText},
        {"raw equals", "a=b==c", "a=b==c", anyText},
        {"percent, not an escape", "100% of %3d %3", "100% of %3d %3", anyText},
        {"double and single quotes", "say \"hi\" and 'bye'", "say \"hi\" and 'bye'", anyText},
        {"backslashes", "C:\\dir\\\"quoted\"\\end\\", "C:\\dir\\\"quoted\"\\end\\", anyText},
        {"blanks at both ends", "   padded text   ", "   padded text   ", anyText},
        {"tabs", "\tcol1\tcol2\t", "\tcol1\tcol2\t", anyText},
        {"UTF-8", "Grüße 東京 🙂", QString("Grüße 東京 🙂").toUtf8(), anyText},
        {"long URL",
         "https://www.example.com/catalogue/items/2021/08/31/report?id%3D12345&lang%3Dde-AT"
         "&ref%3Dqr-batch&note%3Dthis+is+a+longer+query+string+with+many+parts#section-4.2",
         "https://www.example.com/catalogue/items/2021/08/31/report?id=12345&lang=de-AT"
         "&ref=qr-batch&note=this+is+a+longer+query+string+with+many+parts#section-4.2",
         anyText},
        {"upper case and symbols", "HELLO WORLD $%*+-./: 42", "HELLO WORLD $%*+-./: 42",
         anyText | AlphaNumeric},
        {"digits with leading zeros", "000120034", "000120034", anyText | AlphaNumeric | Numeric},
    };
}

} // namespace

class TestEncoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void percentEscapes_data();
    void percentEscapes();
    void sizeIsNumeric_data();
    void sizeIsNumeric();
    void moduleGeometry_data();
    void moduleGeometry();
    void sameImageInEveryFormat_data();
    void sameImageInEveryFormat();
    void jpegDensity_data();
    void jpegDensity();
    void pngHeader_data();
    void pngHeader();
    void svgStructure_data();
    void svgStructure();
    void refusals_data();
    void refusals();
    void printSize_data();
    void printSize();
    void captionBand_data();
    void captionBand();
    void quietZones_data();
    void quietZones();
    void colours_data();
    void colours();
    void utf8Marker_data();
    void utf8Marker();
    void help_data();
    void help();
    void replacesExistingFile();
    void replacesSymbolicLink_data();
    void replacesSymbolicLink();
    void leavesSpecialFileAlone_data();
    void leavesSpecialFileAlone();
    void relativeOutputPath();
    void filePermissionsFollowUmask_data();
    void filePermissionsFollowUmask();

private:
    QTemporaryDir dir_;
};

void TestEncoder::initTestCase()
{
    QVERIFY2(QFileInfo(kEncoder).isExecutable(), qPrintable("no encoder at " + kEncoder));
    QProcess zbar;
    zbar.start(kZbarimg, {"--version"});
    QVERIFY2(zbar.waitForStarted() && zbar.waitForFinished(kProcessTimeoutMs),
             "zbarimg cannot be started; install the Debian package zbar-tools");
    QProcess rsvg;
    rsvg.start(kRsvgConvert, {"--version"});
    QVERIFY2(rsvg.waitForStarted() && rsvg.waitForFinished(kProcessTimeoutMs),
             "rsvg-convert cannot be started; install the Debian package librsvg2-bin");
    QProcess qrencode;
    qrencode.start(kQrencode, {"--version"});
    QVERIFY2(qrencode.waitForStarted() && qrencode.waitForFinished(kProcessTimeoutMs),
             "qrencode cannot be started; install the Debian package qrencode");
    QVERIFY(dir_.isValid());
    // The widest image allowed (10,000 pixels square) is larger than Qt reads by default.
    QImageReader::setAllocationLimit(0);
}

void TestEncoder::roundTrip_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("exactVersion"); // 0: any version from `version` up
    QTest::addColumn<QString>("format");   // empty: format= not given
    QTest::addColumn<int>("dpi");          // 0: dpi= not given

    const QList<QPair<int, QString>> modes = {
        {Automatic, ""}, {Byte, "Byte"}, {AlphaNumeric, "AlphaNumeric"}, {Numeric, "Numeric"}};
    const QStringList levels = {"L", "M", "Q", "H"};
    const int versions[] = {1, 4, 10};
    int row = 0;
    for (const RoundTripText& text : roundTripTexts()) {
        for (const auto& [flag, encoding] : modes) {
            if (!(text.modes & flag))
                continue;
            const QByteArray modeName = encoding.isEmpty() ? "automatic" : encoding.toLatin1();
            const char* mode = modeName.constData();
            for (const QString& level : levels) {
                const int size = 2 + row % 3;
                const int version = versions[(row / 3) % 3];
                ++row;
                QTest::addRow("%s, %s, %s, size %d", text.name, mode, qPrintable(level), size)
                    << text.sent << text.expected << encoding << level << version << size << 0
                    << QString() << 0;
            }
            // The same text and mode in every format given by name, at one level each, every
            // other one with a resolution stated.
            for (const char* format : {"jpeg", "png", "svg"}) {
                const QString& level = levels[row % 4];
                const int size = 2 + row % 3;
                const int version = versions[(row / 3) % 3];
                const int dpi = row % 2 == 0 ? 0 : 300;
                ++row;
                QTest::addRow("%s, %s, %s, size %d, %s%s", text.name, mode, qPrintable(level), size,
                              format, dpi > 0 ? ", 300 dpi" : "")
                    << text.sent << text.expected << encoding << level << version << size << 0
                    << QString(format) << dpi;
            }
        }
    }

    // The version given is the smallest one: a longer text grows into the next version that
    // holds it, which the image width shows. Capacities from the QR tables: byte mode 1-M 14,
    // 6-M 106, 40-L 2953; numeric 1-L 41, 40-L 7089; alphanumeric 40-L 4296.
    const auto grows = [](const char* name, const QByteArray& text, const char* encoding,
                          const char* level, int version, int expectedVersion,
                          const QString& format = {}) {
        QTest::addRow("%s%s%s", name, format.isEmpty() ? "" : ", ", qPrintable(format))
            << QString::fromLatin1(text) << text << QString(encoding) << QString(level) << version
            << 2 << expectedVersion << format << 0;
    };
    grows("version: fits the one given", repeated(kLetters, 14), "Byte", "M", 1, 1);
    grows("version: one byte more grows", repeated(kLetters, 15), "Byte", "M", 1, 2);
    grows("version: long text grows from 2", repeated(kLetters, 100), "Byte", "M", 2, 6);
    grows("version: full 6-M from 2", repeated(kLetters, 106), "Byte", "M", 2, 6);
    grows("version: past 6-M", repeated(kLetters, 107), "Byte", "M", 2, 7);
    grows("version: a larger one is kept", repeated(kLetters, 100), "Byte", "M", 8, 8);
    grows("version: numeric fills 1-L", repeated(kDigits, 41), "Numeric", "L", 1, 1);
    grows("version: numeric grows past 1-L", repeated(kDigits, 42), "Numeric", "L", 1, 2);
    grows("byte capacity of 40-L", repeated(kLetters, 2953), "Byte", "L", 2, 40);
    grows("numeric capacity of 40-L", repeated(kDigits, 7089), "Numeric", "L", 1, 40);
    grows("alphanumeric capacity of 40-L", repeated(kAlphaNumericSet, 4296), "AlphaNumeric", "L", 1,
          40);
    for (const char* format : {"png", "svg"}) {
        grows("version: one byte more grows", repeated(kLetters, 15), "Byte", "M", 1, 2, format);
        grows("byte capacity of 40-L", repeated(kLetters, 2953), "Byte", "L", 2, 40, format);
        grows("numeric capacity of 40-L", repeated(kDigits, 7089), "Numeric", "L", 1, 40, format);
    }
}

void TestEncoder::roundTrip()
{
    QFETCH(QString, data);
    QFETCH(QByteArray, expected);
    QFETCH(QString, encoding);
    QFETCH(QString, level);
    QFETCH(int, version);
    QFETCH(int, size);
    QFETCH(int, exactVersion);
    QFETCH(QString, format);
    QFETCH(int, dpi);

    // The name says JPEG whatever the format: the encoder writes what format= says.
    const QString output = dir_.filePath("roundtrip.jpg");
    const EncoderRun run =
        runEncoder(withImageKeys(encodeArguments(data, encoding, QString::number(version), level,
                                                 QString::number(size), output),
                                 format, dpi));
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(readFile(output).startsWith(signatureOf(format)));

    const QString raster = rasterFile(output, format, dpi);
    QVERIFY2(!raster.isEmpty(), "rsvg-convert cannot draw the SVG file");
    const std::optional<QByteArray> decoded = decodeImage(raster);
    QVERIFY2(decoded, "zbarimg found no QR code in the image");
    QCOMPARE(*decoded, expected);

    // An SVG file's outer size is drawn with rounding; its view box counts modules exactly.
    const std::optional<int> width =
        format == "svg" ? svgViewBoxSide(readFile(output)).value_or(0) * size : rasterWidth(raster);
    QVERIFY2(width, "no square grayscale image");
    const int used = versionFromWidth(*width, size);
    QVERIFY2(used >= version && used <= 40,
             qPrintable(QString("image width %1 shows no version from %2 up at size %3")
                            .arg(*width)
                            .arg(version)
                            .arg(size)));
    if (exactVersion != 0)
        QCOMPARE(used, exactVersion);
}

void TestEncoder::percentEscapes_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@OUT@" stands for the output path
    QTest::addColumn<QByteArray>("expected");

    // Built as the application builds them: with escape=percent only when the text holds "%3D".
    for (const char* text : {"%3D", "%25", "%253D", "100%", "a%3Db", "50%=half", "%%3D%",
                             "https://example.com/?next=%2Fhome%3Fid%3D7&q=a%3Db"})
        QTest::addRow("as sent for \"%s\"", text)
            << argumentsForText(QString::fromLatin1(text), "@OUT@") << QByteArray(text);

    // Values as the encoder may receive them, beside what the application sends.
    const auto sent = [](const char* data, bool escape) {
        QStringList arguments = encodeArguments(data, "Byte", "1", "M", "2", "@OUT@");
        if (escape)
            arguments << "escape=percent";
        return arguments;
    };
    QTest::newRow("without escape, %3D is =") << sent("a%3Db", false) << QByteArray("a=b");
    QTest::newRow("without escape, %25 stays") << sent("%25%3D", false) << QByteArray("%25=");
    QTest::newRow("one pass: %253D is %3D") << sent("%253D", true) << QByteArray("%3D");
    QTest::newRow("one pass: %25%25 is %%") << sent("%25%25", true) << QByteArray("%%");
    QTest::newRow("other % kept") << sent("%3d %2 %41 %", true) << QByteArray("%3d %2 %41 %");
    QTest::newRow("% before an escape") << sent("%%3D%%25", true) << QByteArray("%=%%");
    QTest::newRow("= as itself") << sent("a=b", true) << QByteArray("a=b");
    QTest::newRow("escape first") << (QStringList{"escape=percent"} + sent("x%3Dy%25", false))
                                  << QByteArray("x=y%");
}

// The data value is decoded by the escapes the arguments name: the image holds the text.
void TestEncoder::percentEscapes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);

    const QString output = dir_.filePath("escapes.jpg");
    QFile::remove(output);
    arguments.replaceInStrings("@OUT@", output);
    const EncoderRun run = runEncoder(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    const std::optional<QByteArray> decoded = decodeImage(output);
    QVERIFY2(decoded, "zbarimg found no QR code in the image");
    QCOMPARE(*decoded, expected);
}

void TestEncoder::sizeIsNumeric_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("numeric");

    // The table the application's numeric test is checked with.
    for (const numeric_cases::NumericCase& row : numeric_cases::kNumericCases)
        QTest::newRow(row.name) << QString::fromUtf8(row.text) << row.numeric;
}

// size= reads a number exactly when the application's numeric test passes the text. A number
// then makes an image or is refused for its value (below 1 pixel, too wide); any other text is
// refused as no number. Either refusal is one line and leaves no file.
void TestEncoder::sizeIsNumeric()
{
    QFETCH(QString, size);
    QFETCH(bool, numeric);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString output = folder.filePath("size.jpg");
    const EncoderRun run = runEncoder(encodeArguments("SIZE", "Byte", "1", "L", size, output));
    QVERIFY(run.finished);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QVERIFY2(run.err.contains("is not a number") != numeric, run.err.constData());
    if (numeric && run.exitCode == 0) {
        // A version 1 image at a whole number of pixels per module. (zbarimg does not read
        // every image of 1-pixel modules, which ".5" and "+1" give, so it is not asked here.)
        QCOMPARE(run.err, QByteArray());
        const std::optional<JpegFrame> frame = readJpegFrameOfFile(output);
        QVERIFY(frame);
        QCOMPARE(frame->height, frame->width);
        QCOMPARE(frame->width % (symbolModules(1) + 2 * kQuietZone), 0);
        return;
    }
    QVERIFY2(run.exitCode == 2 || (numeric && run.exitCode == 3),
             qPrintable(QString("exit status %1").arg(run.exitCode)));
    QVERIFY2(run.err.startsWith("QRCode: size: "), run.err.constData());
    QVERIFY2(run.err.endsWith('\n') && run.err.count('\n') == 1, run.err.constData());
    QCOMPARE(folderEntries(folder.path()), QStringList());
}

void TestEncoder::moduleGeometry_data()
{
    QTest::addColumn<QString>("sizeText");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("version");

    QTest::newRow("3 pixels, version 5") << "3" << 3 << 5;
    QTest::newRow("2 pixels, version 1") << "2" << 2 << 1;
    QTest::newRow("4 pixels, version 7") << "4" << 4 << 7;
    QTest::newRow("2.5 rounds up") << "2.5" << 3 << 2;
    QTest::newRow("2.49 rounds down") << "2.49" << 2 << 2;
    QTest::newRow("blanks around") << " 8 " << 8 << 1;
    QTest::newRow("exponent") << "1E1" << 10 << 1;
    QTest::newRow("plus sign, lower-case exponent") << "+0.5e1" << 5 << 3;
    QTest::newRow("widest image allowed") << "344" << 344 << 1;
}

// The image is the symbol with a 4-module quiet zone, each module exactly `pixels` square,
// black on white: the quiet zone is light everywhere and the three finder patterns sit on
// exact pixel boundaries.
void TestEncoder::moduleGeometry()
{
    QFETCH(QString, sizeText);
    QFETCH(int, pixels);
    QFETCH(int, version);

    const QString output = dir_.filePath("geometry.jpg");
    const EncoderRun run = runEncoder(
        encodeArguments("GEOMETRY", "Byte", QString::number(version), "L", sizeText, output));
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);

    const int modules = symbolModules(version);
    const int side = (modules + 2 * kQuietZone) * pixels;
    const std::optional<JpegFrame> frame = readJpegFrameOfFile(output);
    QVERIFY(frame);
    QCOMPARE(frame->width, side);
    QCOMPARE(frame->height, side);
    QCOMPARE(frame->components, 1);

    QImage image(output);
    QVERIFY(!image.isNull());
    image.convertTo(QImage::Format_Grayscale8);
    const auto grey = [&image](int x, int y) { return int(image.constScanLine(y)[x]); };

    const int quiet = kQuietZone * pixels;
    // Black and white within a small tolerance: JPEG leaves faint ringing at module edges,
    // but every pixel stays far from the threshold a reader uses.
    constexpr int kTolerance = 32;
    const auto wrong = [&grey](int x, int y, bool dark) {
        return dark ? grey(x, y) > kTolerance : grey(x, y) < 255 - kTolerance;
    };
    const auto inQuietZone = [quiet, side](int x, int y) {
        return x < quiet || y < quiet || x >= side - quiet || y >= side - quiet;
    };
    int wrongInQuietZone = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (inQuietZone(x, y) && wrong(x, y, false))
                ++wrongInQuietZone;
        }
    }
    QCOMPARE(wrongInQuietZone, 0);

    // Each finder pattern with its light separator, module by module and pixel by pixel.
    const QPoint finders[] = {{0, 0}, {modules - 7, 0}, {0, modules - 7}};
    int wrongInFinders = 0;
    for (const QPoint& finder : finders) {
        for (int j = -1; j <= 7; ++j) {
            for (int i = -1; i <= 7; ++i) {
                const bool inside = i >= 0 && i <= 6 && j >= 0 && j <= 6;
                const bool ring = i == 0 || i == 6 || j == 0 || j == 6;
                const bool core = i >= 2 && i <= 4 && j >= 2 && j <= 4;
                const bool dark = inside && (ring || core);
                const int left = (kQuietZone + finder.x() + i) * pixels;
                const int top = (kQuietZone + finder.y() + j) * pixels;
                for (int y = top; y < top + pixels; ++y) {
                    for (int x = left; x < left + pixels; ++x) {
                        if (wrong(x, y, dark))
                            ++wrongInFinders;
                    }
                }
            }
        }
    }
    QCOMPARE(wrongInFinders, 0);
}

void TestEncoder::sameImageInEveryFormat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("size");

    QTest::newRow("1 pixel, version 1") << "one" << 1 << "L" << 1;
    QTest::newRow("2 pixels, version 5") << "two pixels per module" << 5 << "H" << 2;
    QTest::newRow("3 pixels, version 10") << "three" << 10 << "Q" << 3;
    QTest::newRow("4 pixels, version 7") << "https://example.com/?id=4" << 7 << "M" << 4;
    QTest::newRow("7 pixels, version 2") << "seven" << 2 << "M" << 7;
    QTest::newRow("2 pixels, version 40")
        << QString::fromLatin1(repeated(kLetters, 2000)) << 1 << "L" << 2;
}

// The PNG image and the drawing of the SVG file are pixel for pixel what the qrencode command
// draws for the same text, version and level at the same module size and quiet zone: the same
// library makes the symbol, another program draws it. Both are as large as the JPEG image.
void TestEncoder::sameImageInEveryFormat()
{
    QFETCH(QString, text);
    QFETCH(int, version);
    QFETCH(QString, level);
    QFETCH(int, size);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString reference = folder.filePath("qrencode.png");
    QProcess qrencode;
    qrencode.start(kQrencode,
                   {"-8", "-v", QString::number(version), "-l", level, "-s", QString::number(size),
                    "-m", QString::number(kQuietZone), "-t", "PNG", "-o", reference, "--", text});
    QVERIFY(qrencode.waitForStarted() && qrencode.waitForFinished(kProcessTimeoutMs));
    QCOMPARE(qrencode.exitCode(), 0);
    const QImage expected = grayPixels(reference);
    QVERIFY(!expected.isNull());

    for (const char* format : {"jpeg", "png", "svg"}) {
        const QString output = folder.filePath(QString("image.") + format);
        const EncoderRun run =
            runEncoder(withImageKeys(encodeArguments(text, "Byte", QString::number(version), level,
                                                     QString::number(size), output),
                                     format, 0));
        QVERIFY(run.finished);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        const QString raster = rasterFile(output, format, 0);
        QVERIFY2(!raster.isEmpty(), "rsvg-convert cannot draw the SVG file");
        const QImage image = grayPixels(raster);
        QVERIFY2(!image.isNull(), format);
        QCOMPARE(image.size(), expected.size());
        // The JPEG image is lossy, but no pixel may come near the other colour.
        const int tolerance = QByteArray(format) == "jpeg" ? 64 : 0;
        int unlike = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                unlike += std::abs(image.constScanLine(y)[x] - expected.constScanLine(y)[x]) >
                          tolerance;
        }
        QVERIFY2(
            unlike == 0,
            qPrintable(QString("%1: %2 pixels unlike qrencode's image").arg(format).arg(unlike)));
    }
}

void TestEncoder::jpegDensity_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("keysFirst"); // format= and dpi= before the other arguments

    QTest::newRow("format=jpeg given, no dpi") << "jpeg" << 0 << false;
    QTest::newRow("format=jpeg given first, no dpi") << "jpeg" << 0 << true;
    QTest::newRow("300 dpi") << "" << 300 << false;
    QTest::newRow("format=jpeg, 72 dpi, given first") << "jpeg" << 72 << true;
    QTest::newRow("1 dpi") << "" << 1 << false;
    QTest::newRow("10000 dpi") << "jpeg" << 10000 << false;
}

// Without dpi= the JPEG file is byte for byte the one made without the new keys, and states no
// resolution. With dpi= only the JFIF header's unit and densities differ: dots per inch.
void TestEncoder::jpegDensity()
{
    QFETCH(QString, format);
    QFETCH(int, dpi);
    QFETCH(bool, keysFirst);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QStringList plain = encodeArguments("density", "Byte", "3", "Q", "3", "@OUT@");
    QStringList keyed = withImageKeys(plain, format, dpi);
    if (keysFirst)
        keyed = keyed.mid(plain.size()) + plain;

    QByteArray images[2];
    const QStringList arguments[] = {plain, keyed};
    for (int i = 0; i < 2; ++i) {
        const QString output = folder.filePath(QString("image%1.jpg").arg(i));
        const EncoderRun run =
            runEncoder(QStringList(arguments[i]).replaceInStrings("@OUT@", output));
        QVERIFY(run.finished);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        images[i] = readFile(output);
    }
    const QByteArray& without = images[0];
    const QByteArray& with = images[1];
    const std::optional<JfifDensity> plainDensity = readJfifDensity(without);
    QVERIFY(plainDensity);
    QCOMPARE(plainDensity->units, 0);
    QCOMPARE(plainDensity->x, plainDensity->y);
    if (dpi == 0) {
        QCOMPARE(with, without);
        return;
    }
    const std::optional<JfifDensity> density = readJfifDensity(with);
    QVERIFY(density);
    QCOMPARE(density->units, 1);
    QCOMPARE(density->x, dpi);
    QCOMPARE(density->y, dpi);
    QCOMPARE(with.size(), without.size());
    QCOMPARE(with.left(13), without.left(13));
    QCOMPARE(with.mid(18), without.mid(18));
    const std::optional<QByteArray> decoded = decodeImage(folder.filePath("image1.jpg"));
    QVERIFY(decoded);
    QCOMPARE(*decoded, QByteArray("density"));
}

void TestEncoder::pngHeader_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("dotsPerMetre"); // dpi / 0.0254, rounded

    QTest::newRow("version 1, 2 pixels, no dpi") << 1 << 2 << 0 << 0;
    QTest::newRow("version 7, 4 pixels, 300 dpi") << 7 << 4 << 300 << 11811;
    QTest::newRow("version 3, 3 pixels, 72 dpi") << 3 << 3 << 72 << 2835;
    QTest::newRow("version 1, 9 pixels, 96 dpi") << 1 << 9 << 96 << 3780;
    QTest::newRow("version 1, 1 pixel, 1 dpi") << 1 << 1 << 1 << 39;
    QTest::newRow("version 2, 5 pixels, 10000 dpi") << 2 << 5 << 10000 << 393701;
    // Rows of 1-bit pixels end inside a byte at every width that is not a multiple of 8.
    QTest::newRow("version 4, 3 pixels, no dpi") << 4 << 3 << 0 << 0;
    QTest::newRow("widest image allowed, no dpi") << 1 << 344 << 0 << 0;
}

// A PNG image is 1-bit grayscale, not interlaced, exactly as wide as the JPEG image, and states
// the resolution in a pHYs chunk only when dpi= is given. Its pixels do not depend on dpi=.
void TestEncoder::pngHeader()
{
    QFETCH(int, version);
    QFETCH(int, size);
    QFETCH(int, dpi);
    QFETCH(int, dotsPerMetre);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString output = folder.filePath("image.png");
    const QStringList arguments = encodeArguments("PNG", "AlphaNumeric", QString::number(version),
                                                  "M", QString::number(size), output);
    const EncoderRun run = runEncoder(withImageKeys(arguments, "png", dpi));
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);

    const std::optional<PngHeader> header = readPngHeader(readFile(output));
    QVERIFY2(header, "no PNG file with IHDR and IEND");
    const quint32 side = quint32((symbolModules(version) + 2 * kQuietZone) * size);
    QCOMPARE(header->width, side);
    QCOMPARE(header->height, side);
    QCOMPARE(header->bitDepth, 1);
    QCOMPARE(header->colourType, 0);
    QCOMPARE(header->interlace, 0);
    QCOMPARE(header->hasPhys, dpi > 0);
    if (dpi > 0) {
        QCOMPARE(header->physX, quint32(dotsPerMetre));
        QCOMPARE(header->physY, quint32(dotsPerMetre));
        QCOMPARE(header->physUnit, 1);
        const QString plainOutput = folder.filePath("plain.png");
        const EncoderRun plain = runEncoder(
            withImageKeys(encodeArguments("PNG", "AlphaNumeric", QString::number(version), "M",
                                          QString::number(size), plainOutput),
                          "png", 0));
        QCOMPARE(plain.exitCode, 0);
        const QImage image = grayPixels(output);
        QVERIFY(!image.isNull());
        QCOMPARE(image, grayPixels(plainOutput));
    }
}

void TestEncoder::svgStructure_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("length"); // width and height as written

    // Modules with the quiet zone: 29 at version 1, 33 at 2, 53 at 7, 185 at 40.
    QTest::newRow("version 1, 2 pixels") << 1 << 2 << 0 << "58";
    QTest::newRow("version 40, 2 pixels") << 40 << 2 << 0 << "370";
    QTest::newRow("version 7, 4 pixels, 300 dpi") << 7 << 4 << 300 << "17.949mm";
    QTest::newRow("version 1, 4 pixels, 300 dpi") << 1 << 4 << 300 << "9.821mm";
    QTest::newRow("version 2, 3 pixels, 600 dpi") << 2 << 3 << 600 << "4.191mm";
    QTest::newRow("version 1, 1 pixel, 1 dpi") << 1 << 1 << 1 << "736.600mm";
    QTest::newRow("version 2, 2 pixels, 10000 dpi") << 2 << 2 << 10000 << "0.168mm";
}

// An SVG file is well-formed XML in the SVG namespace holding exactly a white background and
// one path, with a view box of the modules and quiet zone, the outer size in pixels or, with
// dpi=, in millimetres; a renderer given that resolution draws it at the image's pixel size.
// Nothing of the encoded text (here markup) appears in the file.
void TestEncoder::svgStructure()
{
    QFETCH(int, version);
    QFETCH(int, size);
    QFETCH(int, dpi);
    QFETCH(QString, length);

    const QByteArray text = "<b>&\"'</b>";
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString output = folder.filePath("image.svg");
    const EncoderRun run = runEncoder(
        withImageKeys(encodeArguments(QString::fromLatin1(text), "Byte", QString::number(version),
                                      "L", QString::number(size), output),
                      "svg", dpi));
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    const QByteArray svg = readFile(output);
    QVERIFY(!svg.contains(text));
    QVERIFY(!svg.contains('&'));
    QCOMPARE(svg.count("<path"), 1);
    QCOMPARE(svg.count("<rect"), 1);

    const int modules = symbolModules(version) + 2 * kQuietZone;
    const QString side = QString::number(modules);
    QXmlStreamReader reader(svg);
    QStringList elements;
    QString xmlVersion;
    while (reader.readNext() != QXmlStreamReader::EndDocument && !reader.hasError()) {
        if (reader.isStartDocument())
            xmlVersion = reader.documentVersion().toString();
        if (reader.isCharacters())
            QVERIFY2(reader.isWhitespace(), qPrintable(reader.text().toString()));
        if (!reader.isStartElement())
            continue;
        elements << reader.name().toString();
        QCOMPARE(reader.namespaceUri().toString(), QString("http://www.w3.org/2000/svg"));
        const QXmlStreamAttributes attributes = reader.attributes();
        const auto attribute = [&attributes](const char* name) {
            return attributes.value(QLatin1String(name)).toString();
        };
        if (reader.name() == QLatin1String("svg")) {
            QCOMPARE(attribute("viewBox"), "0 0 " + side + " " + side);
            QCOMPARE(attribute("width"), length);
            QCOMPARE(attribute("height"), length);
            QCOMPARE(attribute("shape-rendering"), QString("crispEdges"));
        } else if (reader.name() == QLatin1String("rect")) {
            QCOMPARE(attribute("x").toInt(), 0);
            QCOMPARE(attribute("y").toInt(), 0);
            QCOMPARE(attribute("width"), side);
            QCOMPARE(attribute("height"), side);
            QCOMPARE(attribute("fill"), QString("#fff"));
        } else if (reader.name() == QLatin1String("path")) {
            QVERIFY(!attribute("d").isEmpty());
        }
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(xmlVersion, QString("1.0"));
    QCOMPARE(elements, (QStringList{"svg", "rect", "path"}));

    // librsvg rounds the drawing's size up to whole pixels.
    const QString drawn = folder.filePath("drawn.png");
    QVERIFY2(rasteriseSvg(output, drawn, dpi), "rsvg-convert cannot draw the SVG file");
    const std::optional<int> width = rasterWidth(drawn);
    QVERIFY(width);
    QVERIFY2(
        *width >= modules * size && *width <= modules * size + 1,
        qPrintable(QString("drawn %1 pixels wide, expected %2").arg(*width).arg(modules * size)));
}

void TestEncoder::refusals_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@DIR@" stands for the test's own folder
    QTest::addColumn<QString>("named");         // what the message must name
    QTest::addColumn<int>("status");

    const QString out = "@DIR@/out.jpg";
    const QStringList good = encodeArguments("Hello", "Byte", "7", "M", "4", out);
    const auto with = [&good](int index, const QString& argument) {
        QStringList arguments = good;
        arguments[index] = argument;
        return arguments;
    };
    const auto data = [&out](const QByteArray& text, const QString& encoding, const QString& level,
                             const QString& size = "2") {
        return encodeArguments(QString::fromUtf8(text), encoding, "1", level, size, out);
    };
    enum { BadArgument = 2, CannotEncode = 3, CannotWrite = 4 };

    QTest::newRow("no arguments") << QStringList() << "type=encode" << int(BadArgument);
    const QStringList keys = {"type", "data",  "encoding", "version", "correctionlevel",
                              "size", "output"};
    for (int i = 0; i < keys.size(); ++i) {
        QStringList arguments = good;
        arguments.removeAt(i);
        QTest::addRow("missing %s", qPrintable(keys[i]))
            << arguments << keys[i] << int(BadArgument);
    }
    QTest::newRow("repeated data")
        << (good + QStringList{"data=again"}) << "data" << int(BadArgument);
    QTest::newRow("repeated output")
        << (good + QStringList{"output=" + out}) << "output" << int(BadArgument);
    QTest::newRow("unknown argument")
        << (good + QStringList{"colour=red"}) << "colour" << int(BadArgument);
    QTest::newRow("caption file missing")
        << (good + QStringList{"caption=@DIR@/missing.band"}) << "caption: cannot read"
        << int(BadArgument);
    QTest::newRow("caption empty")
        << (good + QStringList{"caption="}) << "caption: empty" << int(BadArgument);
    QTest::newRow("caption not a band")
        << (good + QStringList{"caption=@DIR@/unrelated.txt"})
        << "caption: the file is not a caption band" << int(BadArgument);
    QTest::newRow("argument without =") << with(0, "encode") << "encode" << int(BadArgument);
    QTest::newRow("type decode") << with(0, "type=decode") << "type" << int(BadArgument);
    QTest::newRow("type empty") << with(0, "type=") << "type" << int(BadArgument);
    QTest::newRow("data empty") << with(1, "data=") << "data" << int(BadArgument);
    QTest::newRow("encoding unknown")
        << with(2, "encoding=Kanji") << "encoding" << int(BadArgument);
    QTest::newRow("encoding lower case")
        << with(2, "encoding=byte") << "encoding" << int(BadArgument);
    for (const QString& version : QStringList{"0", "41", "", "7.5", "x7", "-3", "1000",
                                            "99999999999", "7" + QString(20, 'x')})
        QTest::addRow("version \"%s\"", qPrintable(version))
            << with(3, "version=" + version) << "version" << int(BadArgument);
    for (const QString& level : QStringList{"X", "", "l", "LM"})
        QTest::addRow("level \"%s\"", qPrintable(level))
            << with(4, "correctionlevel=" + level) << "correctionlevel" << int(BadArgument);
    // Numbers below 1 pixel. Whether a text is a number at all: sizeIsNumeric.
    for (const QString& size : QStringList{"0", "0.4", "-3"})
        QTest::addRow("size \"%s\" below 1 pixel", qPrintable(size))
            << with(5, "size=" + size) << "size" << int(BadArgument);
    QTest::newRow("size makes version 1 wider than 10000")
        << data("Hi", "Byte", "L", "345") << "size" << int(CannotEncode);
    QTest::newRow("size far too large") << with(5, "size=1E400") << "size" << int(CannotEncode);
    QTest::newRow("grown symbol wider than 10000")
        << data(repeated(kLetters, 2900), "Byte", "L", "55") << "size" << int(CannotEncode);
    QTest::newRow("letter in Numeric")
        << data("12a4", "Numeric", "M") << "data" << int(BadArgument);
    QTest::newRow("lower case in AlphaNumeric")
        << data("Hello", "AlphaNumeric", "M") << "data" << int(BadArgument);
    QTest::newRow("escaped equals in AlphaNumeric")
        << data("A%3DB", "AlphaNumeric", "M") << "data" << int(BadArgument);
    QTest::newRow("line break in Numeric, message stays one line")
        << data("12\n34", "Numeric", "M") << "data" << int(BadArgument);
    QTest::newRow("one byte past 40-L")
        << data(repeated(kLetters, 2954), "Byte", "L") << "data" << int(CannotEncode);
    QTest::newRow("one digit past 40-L")
        << data(repeated(kDigits, 7090), "Numeric", "L") << "data" << int(CannotEncode);
    QTest::newRow("one byte past 40-H")
        << data(repeated(kLetters, 1274), "Byte", "H") << "data" << int(CannotEncode);
    QTest::newRow("too long with automatic modes")
        << data(repeated(kLetters, 3000), "", "L") << "data" << int(CannotEncode);
    for (const QString& escape : QStringList{"other", "", "PERCENT", "percent "})
        QTest::addRow("escape \"%s\"", qPrintable(escape))
            << (good + QStringList{"escape=" + escape}) << "escape" << int(BadArgument);
    QTest::newRow("repeated escape")
        << (good + QStringList{"escape=percent", "escape=percent"}) << "escape" << int(BadArgument);
    QTest::newRow("escape given, data missing")
        << with(1, "escape=percent") << "data" << int(BadArgument);
    QTest::newRow("output empty") << with(6, "output=") << "output" << int(BadArgument);
    QTest::newRow("output in a missing folder")
        << with(6, "output=@DIR@/missing/out.jpg") << "output" << int(CannotWrite);
    // Caught only when the finished image is renamed into place, after the temporary file
    // has been written: that file must be gone again.
    QTest::newRow("output file name too long")
        << with(6, "output=@DIR@/" + QString(300, 'n') + ".jpg") << "output" << int(CannotWrite);
    QTest::newRow("output names a folder")
        << with(6, "output=@DIR@") << "output" << int(CannotWrite);
    for (const char* format : {"png", "svg"})
        QTest::addRow("%s output file name too long", format)
            << withImageKeys(with(6, "output=@DIR@/" + QString(300, 'n') + ".jpg"), format, 0)
            << "output" << int(CannotWrite);

    for (const QString& format : QStringList{"gif", "", "JPEG", "jpg", "png ", "svg,png"})
        QTest::addRow("format \"%s\"", qPrintable(format))
            << (good + QStringList{"format=" + format}) << "format" << int(BadArgument);
    QTest::newRow("repeated format")
        << (good + QStringList{"format=png", "format=png"}) << "format" << int(BadArgument);
    for (const QString& dpi : QStringList{"abc", "0", "10001", "300.5", "", "-300", "+300", " 300",
                                          "300dpi", "1e3", "99999999999999999999"})
        QTest::addRow("dpi \"%s\"", qPrintable(dpi))
            << withImageKeys(good, "png", 0) + QStringList{"dpi=" + dpi} << "dpi"
            << int(BadArgument);
    QTest::newRow("repeated dpi") << (good + QStringList{"dpi=300", "dpi=300"}) << "dpi"
                                  << int(BadArgument);
    QTest::newRow("repeated dpi, other values")
        << (good + QStringList{"dpi=300", "format=svg", "dpi=600"}) << "dpi" << int(BadArgument);

    for (const QString& modules : QStringList{"17", "-1", "", "4.0", "abc", " 4", "100"})
        QTest::addRow("quietzone \"%s\"", qPrintable(modules))
            << (good + QStringList{"quietzone=" + modules}) << "quietzone" << int(BadArgument);
    for (const QString& width : QStringList{"0", "-20", "abc", "", "0.0001", "20mm"})
        QTest::addRow("codemm \"%s\"", qPrintable(width))
            << (good + QStringList{"dpi=300", "codemm=" + width}) << "codemm" << int(BadArgument);
    for (const QString& eci : QStringList{"UTF8", "", "latin1", "26", "utf-8"})
        QTest::addRow("eci \"%s\"", qPrintable(eci))
            << (good + QStringList{"eci=" + eci}) << "eci" << int(BadArgument);
    // The designator takes 12 bits: a UTF-8 text that just fits without it does not with it.
    // 2953 bytes: the Byte capacity of 40-L ("one byte past 40-L" is 2954).
    const QByteArray atCapacity = repeated("\xc3\xbc", 2330) + repeated(kLetters, 623);
    QTest::newRow("marked UTF-8 past 40-L")
        << data(atCapacity, "Byte", "L") + QStringList{"eci=utf8"}
        << "data" << int(CannotEncode);
    QTest::newRow("codemm without dpi")
        << (good + QStringList{"codemm=20"}) << "codemm" << int(BadArgument);
    QTest::newRow("codemm: modules of 1 dot")
        << (good + QStringList{"dpi=300", "codemm=5"}) << "fewer than 2" << int(CannotEncode);
    QTest::newRow("codemm: modules under 0.25 mm")
        << (good + QStringList{"dpi=600", "codemm=11.4"}) << "under 0.25 mm" << int(CannotEncode);
    QTest::newRow("codemm: image wider than 10000")
        << (good + QStringList{"dpi=600", "codemm=400"}) << "codemm" << int(CannotEncode);
    QTest::newRow("codemm: far too wide at any resolution")
        << (good + QStringList{"dpi=1", "codemm=1e9"}) << "codemm" << int(BadArgument);
    // Version 1 fits 20 mm at 300 dpi; the text grows into a version whose modules would be
    // 2 dots, under 0.25 mm.
    QTest::newRow("codemm: grown symbol too small")
        << (data(repeated(kLetters, 1000), "Byte", "L") + QStringList{"dpi=300", "codemm=20"})
        << "under 0.25 mm" << int(CannotEncode);
    const QString png = "format=png";
    QTest::newRow("foreground no colour")
        << (good + QStringList{"foreground=brand"}) << "foreground: \"brand\" is no colour"
        << int(BadArgument);
    QTest::newRow("background bad digits")
        << (good + QStringList{png, "background=#12"}) << "background" << int(BadArgument);
    QTest::newRow("transparent JPEG")
        << (good + QStringList{"background=transparent"}) << "png or svg" << int(BadArgument);
    QTest::newRow("pale foreground, its grade")
        << (good + QStringList{png, "foreground=yellow"}) << "7 % (grade F)" << int(BadArgument);
    QTest::newRow("pale on transparent, judged on white")
        << (good + QStringList{png, "foreground=#eee", "background=transparent"})
        << "judged on white" << int(BadArgument);
    QTest::newRow("close grays") << (good + QStringList{png, "foreground=#777", "background=#999"})
                                 << "grade F" << int(BadArgument);
}

// Every refusal: a non-zero status, one line on stderr naming the argument, and the folder
// exactly as it was before (no output, no temporary file).
void TestEncoder::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    QFETCH(int, status);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile existing(folder.filePath("unrelated.txt"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("left alone");
    existing.close();
    const QStringList before = folderEntries(folder.path());

    arguments.replaceInStrings("@DIR@", folder.path());
    const EncoderRun run = runEncoder(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, status);
    QVERIFY2(run.err.startsWith("QRCode: "), run.err.constData());
    QVERIFY2(run.err.endsWith('\n') && run.err.count('\n') == 1, run.err.constData());
    QVERIFY2(run.err.contains(named.toUtf8()), run.err.constData());
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(folderEntries(folder.path()), before);
}

void TestEncoder::printSize_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("width"); // codemm=
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("version"); // version=, the smallest
    QTest::addColumn<int>("length");  // of the text
    QTest::addColumn<int>("grownVersion");
    QTest::addColumn<int>("dots"); // per module

    // 20 mm at 300 dpi is 236.2 dots: 45 modules of 5 dots (225).
    QTest::newRow("png, 20 mm at 300 dpi") << "png" << "20" << 300 << "M" << 7 << 5 << 7 << 5;
    QTest::newRow("jpeg, 20 mm at 300 dpi") << "jpeg" << "20" << 300 << "M" << 7 << 5 << 7 << 5;
    // 22.86 mm is exactly 270 dots: 6 a module; 22.85 mm is a hair less: 5.
    QTest::newRow("png, exactly 6 dots") << "png" << "22.86" << 300 << "M" << 7 << 5 << 7 << 6;
    QTest::newRow("png, just under 6 dots") << "png" << "22.85" << 300 << "M" << 7 << 5 << 7 << 5;
    QTest::newRow("png, 203 dpi") << "png" << "25" << 203 << "Q" << 2 << 5 << 2 << 7;
    QTest::newRow("jpeg, 600 dpi") << "jpeg" << "15" << 600 << "H" << 4 << 5 << 4 << 10;
    // 60 letters at level H take version 7 (45 modules) from version 1: 20 mm at 300 dpi
    // gives 5 dots a module, not the 11 of version 1.
    QTest::newRow("png, text grows the version")
        << "png" << "20" << 300 << "H" << 1 << 60 << 7 << 5;
}

// A print size makes the symbol exactly modules × dots pixels wide, for the version the text
// takes, with the 4-module quiet zone around it, states the resolution and reads back.
void TestEncoder::printSize()
{
    QFETCH(QString, format);
    QFETCH(QString, width);
    QFETCH(int, dpi);
    QFETCH(QString, level);
    QFETCH(int, version);
    QFETCH(int, length);
    QFETCH(int, grownVersion);
    QFETCH(int, dots);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString output = folder.filePath("image." + format);
    const QByteArray text = repeated(kLetters, length);
    // The module size given is not used.
    QStringList arguments = withImageKeys(
        encodeArguments(QString::fromLatin1(text), "Byte", QString::number(version), level, "9",
                        output),
        format, dpi);
    arguments << "codemm=" + width;
    const EncoderRun run = runEncoder(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);

    const int modules = symbolModules(grownVersion);
    const std::optional<int> side = rasterWidth(output);
    QVERIFY(side);
    QCOMPARE(*side, (modules + 2 * kQuietZone) * dots);
    // The symbol alone is at most the width asked for.
    QVERIFY(modules * dots * 25.4 / dpi <= width.toDouble() + 1e-9);
    const QByteArray bytes = readFile(output);
    if (format == "png") {
        const std::optional<PngHeader> header = readPngHeader(bytes);
        QVERIFY(header && header->hasPhys);
        QCOMPARE(header->physUnit, 1);
        QCOMPARE(header->physX, quint32(std::lround(dpi / 0.0254)));
    } else {
        const std::optional<JfifDensity> density = readJfifDensity(bytes);
        QVERIFY(density);
        QCOMPARE(density->units, 1);
        QCOMPARE(density->x, dpi);
    }
    // The first dark pixel of the top left finder pattern sits right after the quiet zone.
    const QImage image = grayPixels(output);
    const int edge = kQuietZone * dots;
    QVERIFY(image.pixelColor(edge - 1, edge - 1).value() > 128);
    QVERIFY(image.pixelColor(edge, edge).value() < 128);
    QVERIFY(image.pixelColor(edge + modules * dots - 1, edge).value() < 128);
    QVERIFY(image.pixelColor(edge + modules * dots, edge).value() > 128);
    const std::optional<QByteArray> decoded = decodeImage(output);
    QVERIFY(decoded);
    QCOMPARE(*decoded, text);
}

void TestEncoder::quietZones_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("quietZone");
    for (const char* format : {"jpeg", "png", "svg"}) {
        for (const int modules : {0, 2, 4, 10, 16})
            QTest::addRow("%s, %d modules", format, modules) << QString(format) << modules;
    }
}

// Every format draws the quiet zone asked for: light all round, the symbol right after it,
// and zbarimg reads every one as it is, with no margin added (even with no quiet zone).
void TestEncoder::quietZones()
{
    QFETCH(QString, format);
    QFETCH(int, quietZone);

    constexpr int kSize = 3;
    constexpr int kVersion = 3;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString output = folder.filePath("image." + format);
    QStringList arguments = withImageKeys(
        encodeArguments("quiet zone", "Byte", QString::number(kVersion), "M",
                        QString::number(kSize), output),
        format == "jpeg" ? QString() : format, 0);
    if (quietZone != kQuietZone)
        arguments << "quietzone=" + QString::number(quietZone);
    const EncoderRun run = runEncoder(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);

    const QString raster = rasterFile(output, format, 0);
    QVERIFY(!raster.isEmpty());
    const QImage image = grayPixels(raster);
    const int modules = symbolModules(kVersion);
    const int side = (modules + 2 * quietZone) * kSize;
    QCOMPARE(image.width(), side);
    QCOMPARE(image.height(), side);
    if (format == "svg")
        QCOMPARE(svgViewBoxSide(readFile(output)), std::optional<int>(modules + 2 * quietZone));
    const int edge = quietZone * kSize;
    // The finder patterns' outer corners are dark, and everything outside them light.
    for (const QPoint corner : {QPoint(edge, edge), QPoint(side - edge - 1, edge),
                                QPoint(edge, side - edge - 1)})
        QVERIFY(image.pixelColor(corner).value() < 128);
    for (int at = 0; quietZone > 0 && at < side; ++at) {
        for (const QPoint light : {QPoint(at, 0), QPoint(at, side - 1), QPoint(0, at),
                                   QPoint(side - 1, at), QPoint(at, edge - 1), QPoint(edge - 1, at)})
            QVERIFY2(image.pixelColor(light).value() > 128,
                     qPrintable(QStringLiteral("pixel %1,%2").arg(light.x()).arg(light.y())));
    }

    const std::optional<QByteArray> decoded = decodeImage(raster);
    QVERIFY(decoded);
    QCOMPARE(*decoded, QByteArray("quiet zone"));
}

void TestEncoder::captionBand_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("colours"); // foreground= and background=, if any
    QTest::addColumn<QColor>("ink");          // the bar as drawn
    QTest::addColumn<QColor>("paper");        // the band around it; alpha 0: transparent
    for (const char* format : {"jpeg", "png", "svg"}) {
        QTest::addRow("%s", format) << QString(format) << QStringList() << QColor(Qt::black)
                                    << QColor(Qt::white);
        QTest::addRow("%s navy on ivory", format)
            << QString(format) << QStringList{"foreground=navy", "background=ivory"}
            << QColor(0, 0, 128) << QColor(255, 255, 240);
    }
    for (const char* format : {"png", "svg"})
        QTest::addRow("%s transparent", format)
            << QString(format) << QStringList{"foreground=darkgreen", "background=transparent"}
            << QColor(0, 100, 0) << QColor(0, 0, 0, 0);
}

// A caption band file grows the image by its height: its ink drawn under the quiet zone
// (JPEG, PNG) or its lines as text (SVG); zbarimg still reads the code. A band of another
// width than the image is refused and nothing is written.
void TestEncoder::captionBand()
{
    QFETCH(QString, format);
    QFETCH(QStringList, colours);
    QFETCH(QColor, ink);
    QFETCH(QColor, paper);
    constexpr int kSize = 4;
    constexpr int kVersion = 2;
    const int side = (symbolModules(kVersion) + 2 * kQuietZone) * kSize; // 132
    constexpr int kBand = 20;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A band with a dark bar across its middle, and one line of text.
    const auto bandFile = [&folder](int width) {
        QByteArray band = "VARNHOLT-CAPTION 1\n" + QByteArray::number(width) + ' ' +
                          QByteArray::number(kBand) + " 12 1 1\n15 Tom & <Jerry>\n";
        for (int y = 0; y < kBand; ++y)
            for (int x = 0; x < width; ++x)
                band += char(y >= 8 && y < 12 && x >= 20 && x < width - 20 ? 255 : 0);
        const QString path = folder.filePath(QStringLiteral("band%1").arg(width));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(band) != band.size())
            return QString();
        return path;
    };
    const QString output = folder.filePath("image." + format);
    const QStringList arguments = withImageKeys(
        encodeArguments("captioned", "Byte", QString::number(kVersion), "M",
                        QString::number(kSize), output),
        format == "jpeg" ? QString() : format, 0) + colours;

    const EncoderRun wrong = runEncoder(arguments + QStringList{"caption=" + bandFile(side - 2)});
    QCOMPARE(wrong.exitCode, 2);
    QCOMPARE(wrong.err, QByteArray("QRCode: caption: the band is 130 pixels wide, the image 132\n"));
    QVERIFY(!QFileInfo::exists(output));

    const EncoderRun run = runEncoder(arguments + QStringList{"caption=" + bandFile(side)});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    if (format == "svg") {
        const QByteArray svg = readFile(output);
        QVERIFY(svg.contains("height=\"152\" viewBox=\"0 0 33 38\""));
        QVERIFY(svg.contains("<text x=\"16.5\" y=\"36.75\">Tom &amp; &lt;Jerry&gt;</text>"));
        QVERIFY(svg.contains("font-size=\"3\""));
        // The text in the foreground; the background square (if any) as tall as the image.
        // (SVG writes black as "#000", other colours as "#rrggbb".)
        const QByteArray fill = ink == QColor(Qt::black) ? QByteArray("#000")
                                                         : ink.name().toLatin1();
        QVERIFY(svg.contains("text-anchor=\"middle\" fill=\"" + fill + "\">"));
        QVERIFY(svg.contains("<path fill=\"" + fill + "\""));
        QCOMPARE(svg.contains("<rect width=\"33\" height=\"38\""), paper.alpha() != 0);
    }
    const QString raster = rasterFile(output, format, 0);
    QVERIFY(!raster.isEmpty());
    QImage image(raster);
    QVERIFY(!image.isNull());
    image.convertTo(QImage::Format_ARGB32);
    QCOMPARE(image.width(), side);
    QCOMPARE(image.height(), side + kBand);
    if (format != "svg") {
        // The bar is in the ink, the rest of the band the paper; JPEG blurs a little.
        const int tolerance = format == "jpeg" ? 12 : 0;
        const QColor bar = image.pixelColor(side / 2, side + 10);
        QVERIFY2(nearColour(bar, ink, tolerance), qPrintable(bar.name(QColor::HexArgb)));
        for (const QPoint at : {QPoint(side / 2, side + 2), QPoint(5, side + 10)})
            QVERIFY2(nearColour(image.pixelColor(at), paper, tolerance),
                     qPrintable(image.pixelColor(at).name(QColor::HexArgb)));
    }
    const std::optional<QByteArray> decoded =
        decodeOnWhite(image, folder.filePath("on-white.png"));
    QVERIFY(decoded);
    QCOMPARE(*decoded, QByteArray("captioned"));
}

void TestEncoder::colours_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QColor>("dark");  // the finder's corner as drawn
    QTest::addColumn<QColor>("light"); // the quiet zone as drawn; alpha 0: transparent
    for (const QString& format : {QStringLiteral("jpeg"), QStringLiteral("png"),
                                  QStringLiteral("svg")}) {
        const QByteArray word = format.toLatin1();
        QTest::addRow("%s navy on ivory", word.constData())
            << format << "navy"
            << "ivory" << QColor(0, 0, 128) << QColor(255, 255, 240);
        QTest::addRow("%s #rgb", word.constData())
            << format << "#603"
            << "#ffe" << QColor(0x66, 0, 0x33) << QColor(0xff, 0xff, 0xee);
        if (format != QLatin1String("jpeg"))
            QTest::addRow("%s transparent", word.constData())
                << format << "darkgreen"
                << "transparent" << QColor(0, 100, 0) << QColor(0, 0, 0, 0);
    }
}

// QRCode draws the colours asked for, and zbarimg reads every image laid on white.
void TestEncoder::colours()
{
    QFETCH(QString, format);
    QFETCH(QString, foreground);
    QFETCH(QString, background);
    QFETCH(QColor, dark);
    QFETCH(QColor, light);

    constexpr int kSize = 4;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString output = folder.filePath("image." + format);
    const QStringList arguments =
        withImageKeys(
            encodeArguments("brand colours", "Byte", "2", "M", QString::number(kSize), output),
            format == "jpeg" ? QString() : format, 0) +
        QStringList{"foreground=" + foreground, "background=" + background};
    const EncoderRun run = runEncoder(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);

    const QString raster = rasterFile(output, format, 0);
    QVERIFY(!raster.isEmpty());
    QImage image(raster);
    QVERIFY(!image.isNull());
    image.convertTo(QImage::Format_ARGB32);
    // JPEG blurs colours a little, most at the edges of dark modules.
    const int tolerance = format == "jpeg" ? 12 : 0;
    const QColor corner = image.pixelColor(0, 0);
    // The middle of the finder pattern's top left module.
    const QColor finder =
        image.pixelColor(kQuietZone * kSize + kSize / 2, kQuietZone * kSize + kSize / 2);
    QVERIFY2(nearColour(corner, light, tolerance), qPrintable(corner.name(QColor::HexArgb)));
    QVERIFY2(nearColour(finder, dark, tolerance), qPrintable(finder.name(QColor::HexArgb)));

    const std::optional<QByteArray> decoded =
        decodeOnWhite(image, folder.filePath("on-white.png"));
    QVERIFY(decoded);
    QCOMPARE(*decoded, QByteArray("brand colours"));
}

void TestEncoder::utf8Marker_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("encoding");
    for (const char* format : {"jpeg", "png", "svg"}) {
        QTest::addRow("%s, Byte", format) << QString(format) << QStringLiteral("Byte");
        QTest::addRow("%s, automatic", format) << QString(format) << QString();
    }
}

// eci=utf8 puts the UTF-8 designator before a text that is not plain ASCII. zbarimg, asked
// for text, honours it; without it, it guesses the character set and takes this short
// word for Shift JIS. Its data bytes are the same either way, and a plain ASCII text makes
// the same image with eci=utf8 as without it.
void TestEncoder::utf8Marker()
{
    QFETCH(QString, format);
    QFETCH(QString, encoding);
    const QByteArray word = "Gr\xc3\xbc\xc3\x9f" "e"; // "Grüße"
    std::optional<QByteArray> read[2];
    for (const bool marked : {false, true}) {
        const QString output = dir_.filePath(QStringLiteral("marked%1.%2").arg(marked).arg(format));
        QStringList arguments = withImageKeys(
            encodeArguments(QString::fromUtf8(word), encoding, "1", "M", "4", output), format, 0);
        if (marked)
            arguments << "eci=utf8";
        const EncoderRun run = runEncoder(arguments);
        QVERIFY(run.finished);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        const QString raster = rasterFile(output, format, 0);
        QVERIFY2(!raster.isEmpty(), "rsvg-convert cannot draw the SVG file");
        const std::optional<QByteArray> bytes = decodeImage(raster);
        QVERIFY2(bytes, "zbarimg found no QR code in the image");
        QCOMPARE(*bytes, word);
        read[marked] = decodeText(raster);
        QVERIFY(read[marked]);
    }
    QCOMPARE(*read[true], word);
    QVERIFY2(*read[false] != word, read[false]->constData());

    QByteArray images[2];
    for (const bool marked : {false, true}) {
        const QString output = dir_.filePath(QStringLiteral("ascii%1.%2").arg(marked).arg(format));
        QStringList arguments = withImageKeys(
            encodeArguments(QStringLiteral("Gruesse"), encoding, "1", "M", "4", output), format, 0);
        if (marked)
            arguments << "eci=utf8";
        QCOMPARE(runEncoder(arguments).exitCode, 0);
        images[marked] = readFile(output);
    }
    QVERIFY(!images[0].isEmpty());
    QCOMPARE(images[1], images[0]);
}

void TestEncoder::help_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("--help") << "--help";
    QTest::newRow("-h") << "-h";
}

void TestEncoder::help()
{
    QFETCH(QString, option);
    const EncoderRun run = runEncoder({option});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    for (const char* key :
         {"type=encode", "data=", "encoding=", "version=", "correctionlevel=", "size=", "output="})
        QVERIFY2(run.out.contains(key), key);
    // The synopsis shows the optional keys in brackets, and so does each one's line in the
    // table.
    const QList<QByteArray> lines = run.out.split('\n');
    for (const QByteArray optional : {"escape=percent", "format=jpeg|png|svg", "dpi=N",
                                      "foreground=COLOUR", "background=COLOUR", "eci=utf8"}) {
        QVERIFY2(lines.value(0).contains("[" + optional + "]"), optional.constData());
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                             [&optional](const QByteArray& line) {
                                 return line.trimmed().startsWith(optional) &&
                                        line.contains("optional");
                             }),
                 optional.constData());
    }
}

void TestEncoder::replacesExistingFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString output = folder.filePath("temp.jpg");
    QFile old(output);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    old.close();

    const EncoderRun run = runEncoder(encodeArguments("new image", "Byte", "2", "Q", "3", output));
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    const std::optional<QByteArray> decoded = decodeImage(output);
    QVERIFY(decoded);
    QCOMPARE(*decoded, QByteArray("new image"));
    QCOMPARE(folderEntries(folder.path()), QStringList{"temp.jpg"});
}

void TestEncoder::replacesSymbolicLink_data()
{
    QTest::addColumn<bool>("linkedFileExists");
    QTest::newRow("link to a regular file") << true;
    QTest::newRow("dangling link") << false;
}

// A symbolic link at the output path is replaced by the image, as any file there is; the file
// it points to is left as it was.
void TestEncoder::replacesSymbolicLink()
{
    QFETCH(bool, linkedFileExists);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString linked = folder.filePath("linked.jpg");
    const QString output = folder.filePath("out.jpg");
    if (linkedFileExists) {
        QFile file(linked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
        file.close();
    }
    QCOMPARE(::symlink("linked.jpg", QFile::encodeName(output).constData()), 0);

    const EncoderRun run = runEncoder(encodeArguments("via a link", "Byte", "2", "M", "2", output));
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);

    struct stat info;
    QCOMPARE(::lstat(QFile::encodeName(output).constData(), &info), 0);
    QVERIFY(S_ISREG(info.st_mode));
    const std::optional<QByteArray> decoded = decodeImage(output);
    QVERIFY(decoded);
    QCOMPARE(*decoded, QByteArray("via a link"));
    if (linkedFileExists) {
        QFile file(linked);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
        QCOMPARE(folderEntries(folder.path()), (QStringList{"linked.jpg", "out.jpg"}));
    } else {
        QCOMPARE(folderEntries(folder.path()), QStringList{"out.jpg"});
    }
}

namespace {

enum SpecialFile { Fifo, Socket, LinkToDevice, LinkToFifo };

// The file type bits of what is at `path` (the link itself when `follow` is false), or -1.
int fileType(const QString& path, bool follow)
{
    struct stat info;
    const QByteArray name = QFile::encodeName(path);
    if ((follow ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        return -1;
    return int(info.st_mode & S_IFMT);
}

bool makeSocket(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (name.size() >= int(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace

void TestEncoder::leavesSpecialFileAlone_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("type");         // of the output path itself
    QTest::addColumn<QString>("pointsTo"); // where the link at the output path points
    QTest::newRow("FIFO") << int(Fifo) << int(S_IFIFO) << QString();
    QTest::newRow("socket") << int(Socket) << int(S_IFSOCK) << QString();
    QTest::newRow("link to /dev/null") << int(LinkToDevice) << int(S_IFLNK) << "/dev/null";
    QTest::newRow("link to a FIFO") << int(LinkToFifo) << int(S_IFLNK) << "pipe";
}

// An output path that holds a FIFO, a socket or a device (or a link to one) is refused with the
// "output not written" status and left exactly as it was.
void TestEncoder::leavesSpecialFileAlone()
{
    QFETCH(int, kind);
    QFETCH(int, type);
    QFETCH(QString, pointsTo);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString output = folder.filePath("out.jpg");
    const QByteArray outputName = QFile::encodeName(output);
    switch (kind) {
    case Fifo:
        QCOMPARE(::mkfifo(outputName.constData(), 0600), 0);
        break;
    case Socket:
        QVERIFY2(makeSocket(output), qPrintable("cannot make a socket at " + output));
        break;
    case LinkToDevice:
    case LinkToFifo:
        if (kind == LinkToFifo)
            QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(pointsTo)).constData(), 0600), 0);
        QCOMPARE(::symlink(QFile::encodeName(pointsTo).constData(), outputName.constData()), 0);
        break;
    }
    const int followedType = fileType(output, true);
    const QStringList before = folderEntries(folder.path());

    const EncoderRun run = runEncoder(encodeArguments("not here", "Byte", "1", "M", "2", output));
    QVERIFY(run.finished);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.startsWith("QRCode: output: "), run.err.constData());
    QVERIFY2(run.err.contains("not a regular file"), run.err.constData());
    QVERIFY2(run.err.endsWith('\n') && run.err.count('\n') == 1, run.err.constData());

    QCOMPARE(folderEntries(folder.path()), before);
    QCOMPARE(fileType(output, false), type);
    QCOMPARE(fileType(output, true), followedType);
    if (!pointsTo.isEmpty())
        QCOMPARE(QFile::symLinkTarget(output),
                 QFileInfo(QDir(folder.path()), pointsTo).absoluteFilePath());
    QCOMPARE(fileType("/dev/null", false), int(S_IFCHR));
}

void TestEncoder::relativeOutputPath()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const EncoderRun run =
        runEncoder(encodeArguments("relative", "", "3", "M", "2", "here.jpg"), folder.path());
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(folderEntries(folder.path()), QStringList{"here.jpg"});
    const std::optional<QByteArray> decoded = decodeImage(folder.filePath("here.jpg"));
    QVERIFY(decoded);
    QCOMPARE(*decoded, QByteArray("relative"));
}

void TestEncoder::filePermissionsFollowUmask_data()
{
    QTest::addColumn<int>("umaskBits");
    QTest::addColumn<int>("mode");
    QTest::newRow("022") << 022 << 0644;
    QTest::newRow("027") << 027 << 0640;
    QTest::newRow("002") << 002 << 0664;
}

// The image gets the permissions of any new file, not the private ones of a temporary file.
void TestEncoder::filePermissionsFollowUmask()
{
    QFETCH(int, umaskBits);
    QFETCH(int, mode);

    const QString output = dir_.filePath("mode.jpg");
    QFile::remove(output);
    const mode_t previous = ::umask(static_cast<mode_t>(umaskBits));
    const EncoderRun run = runEncoder(encodeArguments("mode", "Byte", "1", "L", "2", output));
    ::umask(previous);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(output).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), mode);
}

QTEST_GUILESS_MAIN(TestEncoder)
#include "test_encoder.moc"
