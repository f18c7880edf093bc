// bench_read_back: what the read-back check reads at the smallest module size, and what it
// costs per item.
//
// 1. For versions 2, 7, 15, 25, 40 at levels L, M, Q and H, N random texts (each at most the
//    version's Byte capacity, so the version stays the one asked) are encoded at module size
//    1 (or --size S) by QRCode as JPEG, PNG and SVG, and the table gives the percent that
//    read back as a Match.
// 2. For one version 7, level M, 4-pixel image per format (from QRCode, and PNG and SVG
//    from the qrencode command too), the median time of readBack(), and beside it the same
//    read with the pixels loaded through QImage and converted to 8-bit gray, the
//    alternative to TurboJPEG and libpng; and the time of a failing check (a blank image,
//    searched in full).
//
// Exits non-zero when an image could not be made.
#include "batch/CommandLine.h"
#include "encoder/formats.h"
#include "verify/ReadBack.h"

#define ZX_USE_UTF8

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QString kEncoder = QStringLiteral(VARNHOLT_APP_DIR "/QRCode");
const QString kQrencode = QStringLiteral(QRENCODE_PATH);

const int kVersions[] = {2, 7, 15, 25, 40};
const char kLevels[] = {'L', 'M', 'Q', 'H'};
// Byte-mode capacity of each version above at L, M, Q, H.
const int kCapacity[5][4] = {
    {32, 26, 20, 14},      {154, 122, 86, 64},       {520, 412, 292, 220},
    {1273, 997, 715, 535}, {2953, 2331, 1663, 1273},
};

struct Options
{
    int texts = 100;
    int moduleSize = 1;
    int repeats = 500;
};

bool run(const QString& program, const QStringList& arguments, QByteArray* errors = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForStarted() && process.waitForFinished(60000);
    if (errors)
        *errors = process.readAllStandardError();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The format's file suffix ("jpg") and name ("JPEG"), from the encoder's table.
QString suffix(verify::ImageFormat format)
{
    return QString::fromLatin1(encoder::formatInfo(format).extension).mid(1);
}

QString formatLabel(verify::ImageFormat format)
{
    return QString::fromLatin1(encoder::formatInfo(format).stored);
}

bool encodeWithQRCode(const QString& text, int version, char level, int size,
                      verify::ImageFormat format, const QString& output, QByteArray* errors)
{
    QStringList arguments = {QStringLiteral("type=encode"),
                             QStringLiteral("data=") + batch::dataValue(text),
                             QStringLiteral("encoding=Byte"),
                             QStringLiteral("version=%1").arg(version),
                             QStringLiteral("correctionlevel=%1").arg(QLatin1Char(level)),
                             QStringLiteral("size=%1").arg(size),
                             QStringLiteral("output=") + output};
    if (batch::needsPercentEscape(text))
        arguments << QStringLiteral("escape=percent");
    if (format != verify::ImageFormat::Jpeg)
        arguments << QStringLiteral("format=") + QLatin1String(encoder::formatInfo(format).word);
    return run(kEncoder, arguments, errors);
}

bool encodeWithQrencode(const QString& text, int version, char level, int size,
                        verify::ImageFormat format, const QString& output)
{
    return run(kQrencode,
               {QStringLiteral("-8"), QStringLiteral("-t"),
                format == verify::ImageFormat::Svg ? QStringLiteral("SVG") : QStringLiteral("PNG"),
                QStringLiteral("-v"), QString::number(version), QStringLiteral("-l"),
                QString(QLatin1Char(level)), QStringLiteral("-s"), QString::number(size),
                QStringLiteral("-m"), QStringLiteral("4"), QStringLiteral("-o"), output,
                QStringLiteral("--"), text});
}

// A random text of printable ASCII ("=" and "%" included) of 1 to `maxBytes` bytes.
QString randomText(QRandomGenerator& random, int maxBytes)
{
    const int length = 1 + int(random.bounded(maxBytes));
    QString text(length, u' ');
    for (QChar& c : text)
        c = QChar(char16_t(0x20 + random.bounded(0x7F - 0x20)));
    return text;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The same read as the check, with Qt's image readers in place of TurboJPEG and libpng.
bool readWithQImage(const QString& path, const char* format, const QByteArray& expected)
{
    const QImage gray = QImage(path, format).convertToFormat(QImage::Format_Grayscale8);
    return verify::readBackGray(gray.constBits(), gray.width(), gray.height(),
                                int(gray.bytesPerLine()), expected)
               .outcome == verify::ReadBack::Outcome::Match;
}

int usage()
{
    std::fprintf(stderr, "usage: bench_read_back [--texts N] [--size S] [--repeats R]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        bool ok = i + 1 < args.size();
        const int value = ok ? args.at(i + 1).toInt(&ok) : 0;
        if (!ok || value < 1)
            return usage();
        if (args.at(i) == QLatin1String("--texts"))
            options.texts = value;
        else if (args.at(i) == QLatin1String("--size"))
            options.moduleSize = value;
        else if (args.at(i) == QLatin1String("--repeats"))
            options.repeats = value;
        else
            return usage();
        ++i;
    }

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    int failures = 0;

    // First the table.
    QRandomGenerator random(20240611);
    const verify::ImageFormat tables[] = {verify::ImageFormat::Jpeg, verify::ImageFormat::Png,
                                          verify::ImageFormat::Svg};
    for (const verify::ImageFormat format : tables) {
        std::printf("\n%s (QRCode), module size %d: percent of %d random texts read back\n",
                    qPrintable(formatLabel(format)), options.moduleSize, options.texts);
        std::printf("version |     L |     M |     Q |     H\n");
        const QString image = folder.filePath(QStringLiteral("table.") + suffix(format));
        for (int v = 0; v < 5; ++v) {
            std::printf("%7d", kVersions[v]);
            for (int l = 0; l < 4; ++l) {
                int read = 0;
                for (int n = 0; n < options.texts; ++n) {
                    const QString text = randomText(random, kCapacity[v][l]);
                    QFile::remove(image);
                    QByteArray errors;
                    const bool made = encodeWithQRCode(text, kVersions[v], kLevels[l],
                                                       options.moduleSize, format, image, &errors);
                    if (!made) {
                        std::fprintf(stderr, "cannot make an image: %s\n", errors.constData());
                        ++failures;
                        continue;
                    }
                    read += verify::readBack(image, format, text.toUtf8()).outcome ==
                            verify::ReadBack::Outcome::Match;
                }
                std::printf(" | %5.1f", 100.0 * read / options.texts);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }

    // Then the time per item, version 7, level M, 4-pixel modules.
    const QString text = QStringLiteral("https://example.org/items/?id=4711&name=Grüße aus Köln");
    const QByteArray expected = text.toUtf8();
    struct Case
    {
        QString name;
        std::function<bool()> read;
    };
    std::vector<Case> cases;
    const struct
    {
        verify::ImageFormat format;
        bool byQRCode;
    } images[] = {
        {verify::ImageFormat::Jpeg, true}, {verify::ImageFormat::Png, true},
        {verify::ImageFormat::Svg, true},  {verify::ImageFormat::Png, false},
        {verify::ImageFormat::Svg, false},
    };
    for (const auto& [format, byQRCode] : images) {
        const QString path = folder.filePath(
            (byQRCode ? QStringLiteral("QRCode.") : QStringLiteral("qrencode.")) + suffix(format));
        const bool made = byQRCode ? encodeWithQRCode(text, 7, 'M', 4, format, path, nullptr)
                                   : encodeWithQrencode(text, 7, 'M', 4, format, path);
        const QString label = formatLabel(format) + (byQRCode ? QStringLiteral(" (QRCode)")
                                                             : QStringLiteral(" (qrencode)"));
        if (!made) {
            std::fprintf(stderr, "cannot make the image %s\n", qPrintable(label));
            ++failures;
            continue;
        }
        cases.push_back({label + QStringLiteral(", readBack"), [path, format = format, expected] {
                             return verify::readBack(path, format, expected).outcome ==
                                    verify::ReadBack::Outcome::Match;
                         }});
        if (format != verify::ImageFormat::Svg) {
            const char* qtFormat = format == verify::ImageFormat::Jpeg ? "JPEG" : "PNG";
            cases.push_back({label + QStringLiteral(", QImage + gray"), [path, qtFormat, expected] {
                                 return readWithQImage(path, qtFormat, expected);
                             }});
        }
    }
    // A failed check searches the whole picture too: its cost, on a blank image.
    const QString blank = folder.filePath(QStringLiteral("blank.jpg"));
    QImage white(212, 212, QImage::Format_Grayscale8);
    white.fill(255);
    if (white.save(blank, "JPEG")) {
        cases.push_back(
            {QStringLiteral("blank JPEG, readBack (no symbol)"), [blank, expected] {
                 return verify::readBack(blank, verify::ImageFormat::Jpeg, expected).outcome ==
                        verify::ReadBack::Outcome::NoSymbol;
             }});
    } else {
        std::fprintf(stderr, "cannot write the blank image\n");
        ++failures;
    }
    std::vector<std::vector<double>> times(cases.size());
    for (const Case& c : cases) {
        if (!c.read()) {
            std::fprintf(stderr, "%s: not the expected outcome\n", qPrintable(c.name));
            ++failures;
        }
    }
    QElapsedTimer clock;
    // A rotating order, so that changes in the machine's load touch every case alike.
    for (int r = 0; r < options.repeats; ++r) {
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const std::size_t i = (k + std::size_t(r)) % cases.size();
            clock.start();
            cases[i].read();
            times[i].push_back(double(clock.nsecsElapsed()) / 1000.0);
        }
    }
    std::printf("\nversion 7, level M, 4-pixel modules: median time per read, %d reads each\n",
                options.repeats);
    for (std::size_t i = 0; i < cases.size(); ++i)
        std::printf("  %-32s %8.0f µs\n", qPrintable(cases[i].name), median(times[i]));
    return failures == 0 ? 0 : 1;
}
