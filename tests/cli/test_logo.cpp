// A logo in the centre of every code: where the encoder clears room for it,
// what the error correction may spare, and the real programs (varnholt-batch
// and the window with the QRCode program) drawing it in every format.
#include "PngFacts.h"
#include "TestEnvironment.h"
#include "app/Form1.h"
#include "items/ItemListModel.h"
#include "pipeline/ItemImage.h"
#include "pipeline/LogoFile.h"

#include "encoder/colour.h"
#include "encoder/failure.h"
#include "encoder/image.h"
#include "encoder/logo.h"
#include "encoder/png_image.h"
#include "encoder/symbol.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

using Choices = QMap<QString, QString>;

const QString kProgram = QStringLiteral(VARNHOLT_BATCH_PATH);
constexpr int kRunBound = 120000;

// Texts of one kind (version 14 at level H holds them), as a shop would print.
const QStringList kItems = {QStringLiteral("https://shop.example.com/p/40021-blue"),
                            QStringLiteral("https://shop.example.com/p/40022-green"),
                            QStringLiteral("https://shop.example.com/p/40023-red")};

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeWhole(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A brand mark: a red disc with a blue square in it, transparent around.
QImage brandMark(int side)
{
    QImage mark(side, side, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 30, 60));
    painter.drawEllipse(QRectF(side * 0.05, side * 0.05, side * 0.9, side * 0.9));
    painter.setBrush(QColor(20, 40, 140));
    painter.drawRect(QRectF(side * 0.3, side * 0.3, side * 0.4, side * 0.4));
    return mark;
}

struct Outcome
{
    int exitCode = -1;
    QStringList errLines;
};

// The settings folder, output folder and files of one command.
class Workspace
{
public:
    Workspace() { QDir(m_dir.path()).mkpath(QStringLiteral("out")); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString out() const { return path(QStringLiteral("out")); }
    QString file(const QString& name, const QByteArray& bytes) const
    {
        writeWhole(path(name), bytes);
        return path(name);
    }
    QString logo() const
    {
        const QString file = path(QStringLiteral("logo.png"));
        if (!QFileInfo::exists(file))
            brandMark(300).save(file);
        return file;
    }
    Outcome run(const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("VARNHOLT_SETTINGS_DIR"), path(QStringLiteral("settings")));
        process.setProcessEnvironment(environment);
        process.start(kProgram, arguments);
        Outcome outcome;
        if (!process.waitForFinished(kRunBound)) {
            process.kill();
            process.waitForFinished();
            QTest::qFail("the program did not end", __FILE__, __LINE__);
            return outcome;
        }
        outcome.exitCode = process.exitCode();
        outcome.errLines = QString::fromUtf8(process.readAllStandardError())
                               .split(u'\n', Qt::SkipEmptyParts);
        return outcome;
    }

private:
    QTemporaryDir m_dir;
};

// The modules of a symbol of `version` that belong to a function pattern or
// the format or version information, from the standard's layout (ISO/IEC
// 18004, 6.3, and its table of alignment pattern centres), not from the
// encoder's own marks.
std::vector<bool> functionModules(int version)
{
    static const std::map<int, std::vector<int>> alignmentCentres = {
        {1, {}},
        {2, {6, 18}},
        {7, {6, 22, 38}},
        {14, {6, 26, 46, 66}},
        {40, {6, 30, 58, 86, 114, 142, 170}}};
    const int n = 17 + 4 * version;
    std::vector<bool> taken(std::size_t(n * n), false);
    const auto mark = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < n && y < n)
            taken[std::size_t(y * n + x)] = true;
    };
    for (int i = 0; i < n; ++i) {
        mark(i, 6); // timing patterns
        mark(6, i);
    }
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            mark(x, y); // finder, separator, format information
            mark(n - 8 + x - 1, y);
            mark(x, n - 8 + y - 1);
        }
    }
    const std::vector<int>& centres = alignmentCentres.at(version);
    for (const int cy : centres) {
        for (const int cx : centres) {
            // None where a finder pattern is.
            if ((cx == 6 && cy == 6) || (cx == 6 && cy == n - 7) || (cx == n - 7 && cy == 6))
                continue;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx)
                    mark(cx + dx, cy + dy);
            }
        }
    }
    if (version >= 7) {
        for (int a = 0; a < 6; ++a) {
            for (int b = n - 11; b < n - 8; ++b) {
                mark(a, b); // version information
                mark(b, a);
            }
        }
    }
    return taken;
}

std::shared_ptr<const encoder::LogoPicture> pictureOf(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    std::vector<unsigned char> pixels(std::size_t(rgba.width() * rgba.height() * 4));
    for (int y = 0; y < rgba.height(); ++y)
        std::copy_n(rgba.constScanLine(y), rgba.width() * 4, pixels.data() + y * rgba.width() * 4);
    return encoder::makeLogoPicture(rgba.width(), rgba.height(), std::move(pixels));
}

// The image laid on white paper and read by zbar, as a phone reads a
// printed label; its text, or what zbar said.
QString zbarReads(const QString& file, const QString& work)
{
    const QString flat = work + QStringLiteral("/flat.png");
    QFile::remove(flat);
    if (file.endsWith(QLatin1String(".svg"))) {
        QProcess rsvg;
        rsvg.start(QStringLiteral("rsvg-convert"),
                   {QStringLiteral("--background-color=white"), QStringLiteral("-o"), flat, file});
        if (!rsvg.waitForFinished(kRunBound) || rsvg.exitCode() != 0)
            return QStringLiteral("rsvg-convert failed: ") +
                   QString::fromUtf8(rsvg.readAllStandardError());
    } else {
        const QImage image(file);
        QImage paper(image.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        QPainter(&paper).drawImage(0, 0, image);
        paper.save(flat);
    }
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), flat});
    if (!zbar.waitForFinished(kRunBound))
        return QStringLiteral("zbarimg did not end");
    QByteArray text = zbar.readAllStandardOutput();
    if (text.endsWith('\n'))
        text.chop(1);
    return QString::fromUtf8(text);
}

options::ImageFormat formatOf(const QString& file)
{
    return file.endsWith(QLatin1String(".png"))   ? options::ImageFormat::Png
           : file.endsWith(QLatin1String(".svg")) ? options::ImageFormat::Svg
                                                   : options::ImageFormat::Jpeg;
}

bool sameColour(const png_color& entry, const encoder::Colour& colour)
{
    return entry.red == colour.red && entry.green == colour.green && entry.blue == colour.blue;
}

// A logo of many colours: red across, green down.
QImage gradient(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, qRgb(x * 255 / (side - 1), y * 255 / (side - 1), 128));
    }
    return image;
}

} // namespace

class TestLogo : public QObject
{
    Q_OBJECT

private slots:
    void areaKeepsClearOfFunctionPatterns_data();
    void areaKeepsClearOfFunctionPatterns();
    void errorCorrectionToSpare_data();
    void errorCorrectionToSpare();
    void logoFileGivesTheSameBytes();
    void brandColoursWithLogoReadBack_data();
    void brandColoursWithLogoReadBack();
    void tooLargeALogoIsRefused();
    void badLogoFiles_data();
    void badLogoFiles();
    void windowAndCommandGiveTheSameBytes_data();
    void windowAndCommandGiveTheSameBytes();
    void withoutLogoNothingChanges();
    void paletteImage_data();
    void paletteImage();
    void sheetDrawsTheLogo();
};

void TestLogo::areaKeepsClearOfFunctionPatterns_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("centreTaken"); // a pattern at the centre leaves no room at all
    QTest::addColumn<QString>("named");    // what a refusal names: the first pattern met
    QTest::newRow("version 1: timing patterns and format information near the centre")
        << 1 << false << QStringLiteral("the (finder pattern|timing pattern|format information) of a version 1 ");
    QTest::newRow("version 2") << 2 << false << QString();
    QTest::newRow("version 7: alignment pattern at the centre")
        << 7 << true << QStringLiteral("the alignment pattern of a version 7 ");
    QTest::newRow("version 14") << 14 << false << QString();
    QTest::newRow("version 40: alignment pattern at the centre")
        << 40 << true << QStringLiteral("the alignment pattern of a version 40 ");
}

// Every size from 5 to 30 % and a wide and a tall picture: the area never
// holds a module of a function pattern, is centred on the module grid, holds
// the picture with a module of margin, and the picture is never larger than
// asked; or the symbol is refused, naming the pattern in the way.
void TestLogo::areaKeepsClearOfFunctionPatterns()
{
    QFETCH(int, version);
    QFETCH(bool, centreTaken);
    QFETCH(QString, named);
    encoder::EncodeRequest request;
    request.text = "LOGO";
    request.minVersion = version;
    request.level = encoder::Level::H;
    const encoder::Symbol symbol = encoder::encodeSymbol(request);
    const int n = symbol->width;
    QCOMPARE(n, 17 + 4 * version);
    const std::vector<bool> taken = functionModules(version);
    int refused = 0;
    for (int percent = encoder::kMinLogoPercent; percent <= encoder::kMaxLogoPercent; ++percent) {
        for (const auto& [width, height] : {std::pair{300, 300}, std::pair{400, 100},
                                            std::pair{90, 200}}) {
            const QString row = QStringLiteral("%1 %, %2 x %3").arg(percent).arg(width).arg(height);
            encoder::LogoArea area;
            try {
                area = encoder::logoArea(*symbol, percent, width, height);
            } catch (const encoder::Failure& failure) {
                QVERIFY2(!named.isEmpty(), qPrintable(row + u' ' + QString::fromUtf8(failure.what())));
                ++refused;
                QCOMPARE(failure.key(), std::string("logo"));
                const QString problem = QString::fromStdString(failure.problem());
                QVERIFY2(problem.contains(QRegularExpression(QStringLiteral("^") + named +
                                                             QStringLiteral("symbol leaves no "
                                                                            "room for a logo at "
                                                                            "its centre$"))),
                         qPrintable(problem));
                continue;
            }
            QVERIFY2(!centreTaken, qPrintable(row));
            for (int y = area.top; y < area.top + area.height; ++y) {
                for (int x = area.left; x < area.left + area.width; ++x)
                    QVERIFY2(!taken[std::size_t(y * n + x)],
                             qPrintable(row + QStringLiteral(": module %1,%2").arg(x).arg(y)));
            }
            QCOMPARE(area.width % 2, 1);
            QCOMPARE(area.height % 2, 1);
            QCOMPARE(area.left * 2 + area.width, n);
            QCOMPARE(area.top * 2 + area.height, n);
            QVERIFY2(area.boxLeft >= area.left + 1 - 1e-9 && area.boxTop >= area.top + 1 - 1e-9 &&
                         area.boxLeft + area.boxWidth <= area.left + area.width - 1 + 1e-9 &&
                         area.boxTop + area.boxHeight <= area.top + area.height - 1 + 1e-9,
                     qPrintable(row));
            QVERIFY2(std::max(area.boxWidth, area.boxHeight) <= n * percent / 100.0 + 1e-9,
                     qPrintable(row));
            // The picture keeps its aspect ratio.
            QVERIFY2(std::abs(area.boxWidth * height - area.boxHeight * width) <
                         1e-6 * width * height,
                     qPrintable(row));
        }
    }
    // Version 1 has room for a small logo only.
    if (!named.isEmpty() && !centreTaken)
        QVERIFY(refused > 0);
}

void TestLogo::errorCorrectionToSpare_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("refusal"); // empty: the code is made
    QTest::newRow("20 % at level H") << int(encoder::Level::H) << 20 << QString();
    QTest::newRow("10 % at level M") << int(encoder::Level::M) << 10 << QString();
    QTest::newRow("30 % at level L")
        << int(encoder::Level::L) << 30
        << QStringLiteral("logo: a 30% logo clears modules of 12 codewords in one "
                          "error-correction block, more than the 7 level L can spare (half of "
                          "the 15 it restores); level Q takes it, or a logo of 15% fits at level L");
    QTest::newRow("30 % at level M")
        << int(encoder::Level::M) << 30
        << QStringLiteral("logo: a 30% logo clears modules of 8 codewords in one "
                          "error-correction block, more than the 6 level M can spare (half of "
                          "the 12 it restores); level Q takes it, or a logo of 12% fits at level M");
}

// The cleared modules reach at most half of what the level restores in any
// block; a logo that needs more is refused, naming what would take it, and a
// code made reads back.
void TestLogo::errorCorrectionToSpare()
{
    QFETCH(int, level);
    QFETCH(int, percent);
    QFETCH(QString, refusal);
    encoder::EncodeRequest request;
    request.text = kItems.first().toStdString();
    request.minVersion = 14;
    request.level = encoder::Level(level);
    request.moduleSize = 4;
    request.format = encoder::Format::Png;
    request.logo = pictureOf(brandMark(200));
    request.logoPercent = percent;
    try {
        const encoder::SymbolImage image(request);
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        encoder::EncodeRequest plain = request;
        plain.logo.reset();
        encoder::Symbol symbol = encoder::encodeSymbol(plain);
        const encoder::LogoDamage damage =
            encoder::logoDamage(*symbol, request.level, image.logoArea());
        QVERIFY(damage.touched > 0);
        QVERIFY(damage.fits());
        QCOMPARE(damage.allowed, damage.restored / 2);
        const std::vector<unsigned char> bytes = image.draw();
        const QString read = batch::checkItemImage(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
            options::ImageFormat::Png, kItems.first());
        QVERIFY2(read.isEmpty(), qPrintable(read));
    } catch (const encoder::Failure& failure) {
        QCOMPARE(QString::fromUtf8(failure.what()), refusal);
        QCOMPARE(failure.status(), encoder::ExitStatus::CannotEncode);
    }
}

// The picture the window hands the QRCode program as a PNG file is the one
// varnholt-batch draws, pixel for pixel, so both make the same bytes.
void TestLogo::logoFileGivesTheSameBytes()
{
    QTemporaryDir dir;
    const QString svg = dir.filePath(QStringLiteral("mark.svg"));
    writeWhole(svg, "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='60'>"
                    "<rect width='120' height='60' rx='12' fill='#0a7'/>"
                    "<circle cx='60' cy='30' r='20' fill='white' fill-opacity='0.5'/></svg>");
    const logos::LoadedLogo loaded = logos::loadLogoFile(svg);
    QVERIFY2(loaded.problem.isEmpty(), qPrintable(loaded.problem));
    QCOMPARE(loaded.picture->width(), encoder::kMaxLogoPictureSide);
    QCOMPARE(loaded.picture->height(), encoder::kMaxLogoPictureSide / 2);
    const QString file = dir.filePath(QStringLiteral("logo.png"));
    const std::vector<unsigned char>& png = loaded.picture->png();
    writeWhole(file, QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size())));
    const std::shared_ptr<const encoder::LogoPicture> read = encoder::readLogoFile(file.toStdString());
    QVERIFY(read->rgba() == loaded.picture->rgba());
    QVERIFY(read->png() == png);
}

void TestLogo::brandColoursWithLogoReadBack_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("background");
    QTest::newRow("JPEG") << QStringLiteral("jpeg") << QStringLiteral("#fdf6e3");
    QTest::newRow("PNG") << QStringLiteral("png") << QStringLiteral("#fdf6e3");
    QTest::newRow("PNG, transparent background") << QStringLiteral("png")
                                                  << QStringLiteral("transparent");
    QTest::newRow("SVG") << QStringLiteral("svg") << QStringLiteral("#fdf6e3");
}

// varnholt-batch with brand colours and a 20 % logo at level H saves every
// code (its read-back by ZXing passed); each is read by zbar too, laid on white.
void TestLogo::brandColoursWithLogoReadBack()
{
    QFETCH(QString, format);
    QFETCH(QString, background);
    Workspace space;
    const Outcome outcome = space.run(
        {"--output", space.out(), "--format", format, "--level", "H", "--version", "14",
         "--size", "5", "--foreground", "#1a3c6e", "--background", background, "--logo",
         space.logo(), "--logo-size", "20",
         space.file(QStringLiteral("items.txt"), kItems.join(u'\n').toUtf8() + '\n')});
    QCOMPARE(outcome.errLines, QStringList{QStringLiteral("varnholt-batch: 3 items: 3 saved, 0 failed")});
    QCOMPARE(outcome.exitCode, 0);
    const QStringList files = entries(space.out());
    QCOMPARE(files.size(), kItems.size());
    std::set<QString> read;
    for (const QString& name : files) {
        const QString file = space.out() + u'/' + name;
        const QString text = zbarReads(file, space.path(QString()));
        QVERIFY2(kItems.contains(text), qPrintable(name + QStringLiteral(": ") + text));
        read.insert(text);
        const QString zxing = batch::checkItemFile(file, formatOf(file), text);
        QVERIFY2(zxing.isEmpty(), qPrintable(zxing));
    }
    QCOMPARE(int(read.size()), kItems.size());
    // The logo is there: the centre of the image is not in the code's two colours.
    if (format == QLatin1String("svg")) {
        QVERIFY(readWhole(space.out() + u'/' + files.first())
                    .contains("xlink:href=\"data:image/png;base64,"));
    } else {
        // Across the centre the logo's red disc shows.
        const QImage image(space.out() + u'/' + files.first());
        int red = 0;
        for (int x = image.width() / 3; x < image.width() * 2 / 3; ++x) {
            const QColor pixel = image.pixelColor(x, image.height() / 2);
            red += pixel.red() > 150 && pixel.green() < 90 && pixel.blue() < 110;
        }
        QVERIFY2(red > 10, qPrintable(QString::number(red)));
    }
}

// A 30 % logo at level L needs more error correction than the level has to
// spare: every item is refused with the reason, none is saved.
void TestLogo::tooLargeALogoIsRefused()
{
    Workspace space;
    const Outcome outcome = space.run(
        {"--output", space.out(), "--format", "png", "--level", "L", "--version", "14",
         "--logo", space.logo(), "--logo-size", "30",
         space.file(QStringLiteral("items.txt"), kItems.first().toUtf8() + '\n')});
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.errLines,
             (QStringList{QStringLiteral("varnholt-batch: item 1: logo: a 30% logo clears modules "
                                         "of 12 codewords in one error-correction block, more "
                                         "than the 7 level L can spare (half of the 15 it "
                                         "restores); level Q takes it, or a logo of 15% fits "
                                         "at level L"),
                          QStringLiteral("varnholt-batch: 1 item: 0 saved, 1 failed")}));
    QVERIFY(entries(space.out()).isEmpty());
}

void TestLogo::badLogoFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: no file
    QTest::addColumn<QString>("message");  // after "the logo ..."
    QTest::newRow("missing") << QStringLiteral("gone.png") << QByteArray()
                             << QStringLiteral("file \"%1\" does not exist");
    QTest::newRow("not an image")
        << QStringLiteral("logo.png") << QByteArray("Company name, not a picture\n")
        << QStringLiteral("file \"%1\" is not a PNG, JPEG or SVG image");
    QTest::newRow("over 20 MB") << QStringLiteral("huge.png")
                                << QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(21 << 20, '\0')
                                << QStringLiteral("file \"%1\" is larger than 20 MB");
    QByteArray wide;
    {
        QBuffer buffer(&wide);
        buffer.open(QIODevice::WriteOnly);
        QImage(10001, 2, QImage::Format_Mono).save(&buffer, "PNG");
    }
    QTest::newRow("over 10,000 pixels") << QStringLiteral("wide.png") << wide
                                        << QStringLiteral("\"%1\" is 10001 x 2 pixels, more "
                                                          "than 10000 on a side");
    QTest::newRow("SVG with an outside picture")
        << QStringLiteral("mark.svg")
        << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' "
                      "xmlns:xlink='http://www.w3.org/1999/xlink' width='10' height='10'>"
                      "<image xlink:href='/etc/secret.png' width='10' height='10'/></svg>")
        << QStringLiteral("\"%1\" refers to something outside it (/etc/secret.png); only what "
                          "is embedded in it (#... or data:) is taken");
    QTest::newRow("SVG with an outside style")
        << QStringLiteral("mark.svg")
        << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                      "<rect width='10' height='10' style='fill:url(other.svg#paint)'/></svg>")
        << QStringLiteral("\"%1\" refers to something outside it (other.svg#paint); only what "
                          "is embedded in it (#... or data:) is taken");
}

// A logo that cannot be used is one message, status 2, before any work: no
// image is made.
void TestLogo::badLogoFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    Workspace space;
    const QString logo = bytes.isEmpty() ? space.path(name) : space.file(name, bytes);
    const Outcome outcome = space.run(
        {"--output", space.out(), "--logo", logo,
         space.file(QStringLiteral("items.txt"), kItems.join(u'\n').toUtf8() + '\n')});
    QCOMPARE(outcome.exitCode, 2);
    const QString kind = name.endsWith(QLatin1String(".svg")) &&
                                 message.startsWith(QLatin1String("\"%1\" refers"))
                             ? QStringLiteral("SVG logo ")
                             : QStringLiteral("logo ");
    QCOMPARE(outcome.errLines,
             QStringList{QStringLiteral("varnholt-batch: --logo: the ") + kind +
                         message.arg(logo) + QStringLiteral(" (see varnholt-batch --help)")});
    QVERIFY(entries(space.out()).isEmpty());
}

void TestLogo::windowAndCommandGiveTheSameBytes_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("JPEG") << QStringLiteral("JPEG");
    QTest::newRow("PNG") << QStringLiteral("PNG");
    QTest::newRow("SVG") << QStringLiteral("SVG");
}

// The window's run, with the QRCode program and the logo= file it prepares,
// makes the bytes varnholt-batch makes from the same stored choices.
void TestLogo::windowAndCommandGiveTheSameBytes()
{
    QFETCH(QString, format);
    Workspace space;
    QTemporaryDir windowOut;
    const Choices choices = {{"Combo1", "Binary/byte"}, {"Combo2", "Q"},
                             {"Combo3", "14"},          {"Text1", "4"},
                             {"ImageFormat", format},   {"Foreground", "#5b2a86"},
                             {"Background", "#ffffff"}, {"Logo", space.logo()},
                             {"LogoSize", "12"},        {"CheckReadBack", "1"}};
    const auto plant = [&choices](const QString& folder, const QString& out) {
        QByteArray ini = "[Varnholt]\n";
        for (auto it = choices.cbegin(); it != choices.cend(); ++it)
            ini += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
        if (!out.isEmpty())
            ini += "Text2=" + out.toUtf8() + "/\n";
        QDir().mkpath(folder);
        writeWhole(folder + QStringLiteral("/Ostrevin.ini"), ini);
    };

    TestEnvironment env;
    env.copyFromBuiltApp(QStringLiteral("QRCode"));
    plant(env.settingsDir(), windowOut.path());
    std::unique_ptr<Form1> form = env.makeForm();
    form->items->append(kItems);
    QTest::mouseClick(form->PushButton17, Qt::LeftButton);
    QVERIFY(env.reports().isEmpty());
    QCOMPARE(env.platform.texts(ScriptedPlatform::Kind::Message), QStringList{QStringLiteral("Done.")});

    plant(space.path(QStringLiteral("settings")), QString());
    const Outcome outcome = space.run(
        {"--output", space.out(),
         space.file(QStringLiteral("items.txt"), kItems.join(u'\n').toUtf8() + '\n')});
    QCOMPARE(outcome.exitCode, 0);
    const QStringList names = entries(windowOut.path());
    QCOMPARE(names.size(), kItems.size());
    QCOMPARE(entries(space.out()), names);
    for (const QString& name : names) {
        const QByteArray bytes = readWhole(windowOut.path() + u'/' + name);
        QVERIFY2(bytes == readWhole(space.out() + u'/' + name), qPrintable(name));
    }
    // The logo is drawn: the same options without it make other bytes.
    Workspace plain;
    plant(plain.path(QStringLiteral("settings")), QString());
    const Outcome without = plain.run(
        {"--output", plain.out(), "--logo", "none",
         plain.file(QStringLiteral("items.txt"), kItems.join(u'\n').toUtf8() + '\n')});
    QCOMPARE(without.exitCode, 0);
    QVERIFY(readWhole(plain.out() + u'/' + names.first()) !=
            readWhole(space.out() + u'/' + names.first()));
}

// Without a logo the encoder program's command line and its images are as
// they were: a request without a logo draws the bytes of one that never had
// the option, and a 1-bit PNG stays one.
void TestLogo::withoutLogoNothingChanges()
{
    encoder::EncodeRequest request;
    request.text = "plain";
    request.format = encoder::Format::Png;
    request.moduleSize = 3;
    const std::vector<unsigned char> plain = encoder::makeImage(request);
    // IHDR: bit depth 1, colour type 0 (gray).
    QCOMPARE(int(plain[24]), 1);
    QCOMPARE(int(plain[25]), 0);
    request.logoPercent = 30; // no picture: nothing drawn
    QVERIFY(encoder::makeImage(request) == plain);
    request.logo = pictureOf(brandMark(64));
    request.logoPercent = 20;
    request.level = encoder::Level::H;
    request.minVersion = 14;
    const std::vector<unsigned char> withLogo = encoder::makeImage(request);
    // 8-bit palette indexes: the brand mark's soft edges need more than 16 entries.
    QCOMPARE(int(withLogo[24]), 8);
    QCOMPARE(int(withLogo[25]), 3);
}

void TestLogo::paletteImage_data()
{
    QTest::addColumn<QImage>("logo");
    QTest::addColumn<QString>("background"); // "transparent" or a colour
    QTest::addColumn<int>("depth");          // the bits a pixel; 0: any
    QTest::addColumn<bool>("exact");         // every pixel's colour kept exactly
    QTest::addColumn<int>("moduleSize");

    QImage flat(40, 20, QImage::Format_RGB32);
    flat.fill(QColor(200, 30, 60));
    // Few colours: each its own entry, no pixel changed.
    QTest::newRow("one colour, 2 bits a pixel") << flat << QStringLiteral("#fdf6e3") << 2 << true << 4;
    QTest::newRow("one colour, transparent") << flat << QStringLiteral("transparent") << 2 << true << 4;
    QTest::newRow("brand mark") << brandMark(300) << QStringLiteral("#fdf6e3") << 8 << false << 5;
    QTest::newRow("brand mark, transparent")
        << brandMark(300) << QStringLiteral("transparent") << 8 << false << 5;
    // Thousands of colours, quantised by the median cut.
    QTest::newRow("gradient") << gradient(256) << QStringLiteral("#ffffff") << 8 << false << 8;
    QTest::newRow("gradient, transparent")
        << gradient(256) << QStringLiteral("transparent") << 8 << false << 8;
}

// A PNG with a logo is a palette image: libpng reads the two colours first, then the
// logo's, with a tRNS chunk over a transparent background; its pixels are those of the
// full-colour drawing (drawLogoPixels), exactly when the logo has few colours, else
// within a small error.
void TestLogo::paletteImage()
{
    QFETCH(QImage, logo);
    QFETCH(QString, background);
    QFETCH(int, depth);
    QFETCH(bool, exact);
    QFETCH(int, moduleSize);

    encoder::EncodeRequest request;
    request.text = kItems.first().toStdString();
    request.format = encoder::Format::Png;
    request.level = encoder::Level::H;
    request.minVersion = 14;
    request.moduleSize = moduleSize;
    request.colours.foreground = encoder::Colour{0x1a, 0x3c, 0x6e};
    request.colours.transparent = background == QLatin1String("transparent");
    if (!request.colours.transparent)
        request.colours.background = encoder::parseColour("background", background.toStdString());
    request.logo = pictureOf(logo);
    request.logoPercent = 20;
    const encoder::SymbolImage symbol(request);
    const std::vector<unsigned char> png = symbol.draw();

    const std::optional<PngFacts> facts =
        pngFacts(QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size())));
    QVERIFY(facts);
    const PngFacts& header = *facts;
    QCOMPARE(header.colourType, PNG_COLOR_TYPE_PALETTE);
    if (depth)
        QCOMPARE(header.bitDepth, depth);
    QVERIFY(header.palette.size() > 2 && header.palette.size() <= (1u << header.bitDepth));
    QVERIFY(sameColour(header.palette[0], request.colours.foreground));
    QVERIFY(sameColour(header.palette[1], request.colours.background));
    if (request.colours.transparent) {
        QVERIFY(header.alpha.size() >= 2);
        QCOMPARE(int(header.alpha[0]), 255);
        QCOMPARE(int(header.alpha[1]), 0);
    } else {
        QVERIFY(header.alpha.empty());
    }
    if (logo.pixelColor(0, 0) == QColor(200, 30, 60)) {
        QCOMPARE(int(header.palette.size()), 3);
        QCOMPARE(int(header.palette[2].red), 200);
        QCOMPARE(int(header.palette[2].green), 30);
        QCOMPARE(int(header.palette[2].blue), 60);
    }

    // The full-colour drawing of the same symbol, red, green, blue and alpha.
    const encoder::Modules modules = encoder::makeModules(request);
    const int quiet = request.quietZone;
    const int side = (modules.width + 2 * quiet) * moduleSize;
    const encoder::Colour& ink = request.colours.foreground;
    const encoder::Colour& paper = request.colours.background;
    const unsigned char paperAlpha = request.colours.transparent ? 0 : 255;
    std::vector<unsigned char> drawn(std::size_t(side) * std::size_t(side) * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int mx = x / moduleSize - quiet;
            const int my = y / moduleSize - quiet;
            const bool dark = mx >= 0 && my >= 0 && mx < modules.width && my < modules.width &&
                              modules.isDark(mx, my);
            unsigned char* pixel = drawn.data() + (std::size_t(y) * std::size_t(side) + std::size_t(x)) * 4;
            pixel[0] = dark ? ink.red : paper.red;
            pixel[1] = dark ? ink.green : paper.green;
            pixel[2] = dark ? ink.blue : paper.blue;
            pixel[3] = dark ? 255 : paperAlpha;
        }
    }
    encoder::drawLogoPixels(encoder::LogoDrawing{request.logo.get(), modules.logo}, moduleSize,
                            quiet, side, 4, drawn.data());

    int width = 0, height = 0;
    std::vector<unsigned char> read;
    QVERIFY(encoder::decodeRgbaPng(png, 4096, width, height, read));
    QCOMPARE(width, side);
    QCOMPARE(height, side);
    // Colours compared as they show: weighted by their opacity.
    long long total = 0;
    int largest = 0;
    for (std::size_t at = 0; at < read.size(); at += 4) {
        for (int c = 0; c < 4; ++c) {
            const int a = c == 3 ? read[at + 3] : read[at + std::size_t(c)] * read[at + 3] / 255;
            const int b = c == 3 ? drawn[at + 3] : drawn[at + std::size_t(c)] * drawn[at + 3] / 255;
            total += std::abs(a - b);
            largest = std::max(largest, std::abs(a - b));
        }
    }
    // Over the logo's box alone, the mean error of a channel.
    const encoder::LogoBox box =
        encoder::logoBox(encoder::LogoDrawing{request.logo.get(), modules.logo}, moduleSize, quiet);
    const double mean = double(total) / (double(box.width) * box.height * 4);
    if (exact) {
        QCOMPARE(largest, 0);
    } else {
        QVERIFY2(mean < 2.0, qPrintable(QString::number(mean)));
        QVERIFY2(largest <= 32, qPrintable(QString::number(largest)));
    }
}

// A print sheet draws the logo on each code, and its check reads them all.
void TestLogo::sheetDrawsTheLogo()
{
    Workspace space;
    const QString pdf = space.path(QStringLiteral("sheet.pdf"));
    const QString items = space.file(QStringLiteral("items.txt"), kItems.join(u'\n').toUtf8() + '\n');
    const Outcome plain = space.run({"--sheet", space.path(QStringLiteral("plain.pdf")), "--level",
                                     "H", "--version", "14", items});
    QCOMPARE(plain.exitCode, 0);
    const Outcome outcome = space.run({"--sheet", pdf, "--level", "H", "--version", "14",
                                       "--logo", space.logo(), items});
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.errLines.join(u'\n')));
    // The picture is in the PDF once, as an image the plain sheet has not.
    QVERIFY(readWhole(pdf).count("/Subtype /Image") >= 1);
    QCOMPARE(readWhole(space.path(QStringLiteral("plain.pdf"))).count("/Subtype /Image"), 0);
}

QTEST_MAIN(TestLogo)
#include "test_logo.moc"
