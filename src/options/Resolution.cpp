#include "options/Resolution.h"

#include "encoder/failure.h"
#include "encoder/values.h"

#include <QStringList>

namespace options {

namespace {

// Why a module size text gives no module size.
enum class SizeProblem { None, Missing, NotNumber, UnderOnePixel, TooWide };

struct ModuleSize
{
    SizeProblem problem = SizeProblem::None;
    int pixels = 0;
    bool rounded = false; // the text was no whole number of pixels
};

// The module size by the encoder's rule (nearest whole pixel, halves up, at
// least 1, no module wider than the widest image), with the reason sorted for
// the window's sentence.
ModuleSize readModuleSize(const QString& text)
{
    ModuleSize size;
    if (text.trimmed().isEmpty()) {
        size.problem = SizeProblem::Missing;
        return size;
    }
    const std::string value = text.toStdString();
    const std::optional<double> number = encoder::parseNumber(value);
    if (!number) {
        size.problem = SizeProblem::NotNumber;
        return size;
    }
    try {
        size.pixels = encoder::parseModuleSize(value);
    } catch (const encoder::Failure& failure) {
        // A size the encoder cannot draw is too wide; one it refuses as a value, too small.
        size.problem = failure.status() == encoder::ExitStatus::CannotEncode
                           ? SizeProblem::TooWide
                           : SizeProblem::UnderOnePixel;
        return size;
    }
    size.rounded = *number != size.pixels;
    return size;
}

// A non-negative value held in units of 10^-decimals, written with that many
// decimals and a point, whatever the locale.
QString fixed(qint64 scaled, int decimals)
{
    qint64 unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    return QStringLiteral("%1.%2")
        .arg(scaled / unit)
        .arg(scaled % unit, decimals, 10, QLatin1Char('0'));
}

// numerator / denominator rounded to the nearest whole number, halves up;
// both positive.
qint64 roundedQuotient(qint64 numerator, qint64 denominator)
{
    return (2 * numerator + denominator) / (2 * denominator);
}

QString quoted(const QString& text)
{
    return QStringLiteral("\"%1\"").arg(text);
}

} // namespace

std::optional<int> versionNumber(const QString& versionText)
{
    try {
        return encoder::parseVersion(versionText.toStdString());
    } catch (const encoder::Failure&) {
        return std::nullopt;
    }
}

std::optional<int> modulePixels(const QString& moduleSizeText)
{
    const ModuleSize size = readModuleSize(moduleSizeText);
    if (size.problem != SizeProblem::None)
        return std::nullopt;
    return size.pixels;
}

int imageSideModules(int version)
{
    return encoder::symbolModules(version) + 2 * encoder::kQuietZoneModules;
}

std::optional<int> imageSidePixels(const QString& versionText, const QString& moduleSizeText)
{
    const std::optional<int> version = versionNumber(versionText);
    const std::optional<int> pixels = modulePixels(moduleSizeText);
    if (!version || !pixels)
        return std::nullopt;
    try {
        encoder::checkImageWidth(encoder::symbolModules(*version), *pixels);
    } catch (const encoder::Failure&) {
        return std::nullopt;
    }
    return imageSideModules(*version) * *pixels;
}

QString printedSizeText(const QString& versionText, const QString& moduleSizeText, int dpi)
{
    const std::optional<int> version = versionNumber(versionText);
    const ModuleSize size = readModuleSize(moduleSizeText);

    QStringList problems;
    if (!version) {
        problems.append(versionText.isEmpty()
                            ? QStringLiteral("no version is chosen")
                            : QStringLiteral("the version %1 is not a whole number from 1 to 40")
                                  .arg(quoted(versionText)));
    }
    switch (size.problem) {
    case SizeProblem::None:
        break;
    case SizeProblem::Missing:
        problems.append(QStringLiteral("no module size is given"));
        break;
    case SizeProblem::NotNumber:
        problems.append(
            QStringLiteral("the module size %1 is not a number").arg(quoted(moduleSizeText)));
        break;
    case SizeProblem::UnderOnePixel:
        problems.append(QStringLiteral("the module size %1 rounds to less than 1 pixel")
                            .arg(quoted(moduleSizeText)));
        break;
    case SizeProblem::TooWide:
        problems.append(QStringLiteral("the module size %1 makes the image wider than %2 px")
                            .arg(quoted(moduleSizeText))
                            .arg(kMaxImageSidePixels));
        break;
    }
    if (!problems.isEmpty())
        return QStringLiteral("No image size: %1.").arg(problems.join(QStringLiteral(", and ")));

    const int modules = imageSideModules(*version);
    const qint64 side = qint64(modules) * size.pixels;
    QString line =
        QStringLiteral("Version %1, %2 px modules%3: %4 modules = %5 px")
            .arg(*version)
            .arg(size.pixels)
            .arg(size.rounded ? QStringLiteral(" (%1 rounded)").arg(moduleSizeText.trimmed())
                              : QString())
            .arg(modules)
            .arg(side);
    if (side > kMaxImageSidePixels)
        return line +
               QStringLiteral(", wider than the %1 px the encoder makes").arg(kMaxImageSidePixels);
    if (dpi <= 0)
        return line + QStringLiteral("; no printed size without a resolution");
    // 25.4 mm to the inch: tenths of a millimetre and hundredths of an inch,
    // counted in whole numbers so that halves round up exactly.
    const qint64 tenthsOfMm = roundedQuotient(side * 254, dpi);
    const qint64 hundredthsOfInch = roundedQuotient(side * 100, dpi);
    return line + QStringLiteral(" = %1 mm (%2 in) at %3 dpi")
                      .arg(fixed(tenthsOfMm, 1), fixed(hundredthsOfInch, 2))
                      .arg(dpi);
}

QString moduleTooSmallWarning(const QString& moduleSizeText, int dpi)
{
    const std::optional<int> pixels = modulePixels(moduleSizeText);
    if (!pixels || dpi <= 0)
        return QString();
    // pixels / dpi × 25.4 mm < 0.25 mm, in whole numbers: 508 × pixels < 5 × dpi.
    const qint64 size = *pixels;
    if (508 * size >= 5 * qint64(dpi))
        return QString();
    // Two decimals; three where two would read 0.00, or 0.25 for a module that
    // is under 0.25 mm.
    QString width;
    const qint64 hundredths = roundedQuotient(size * 2540, dpi);
    if (hundredths == 0)
        width = fixed(roundedQuotient(size * 25400, dpi), 3);
    else if (hundredths >= 25)
        width = fixed(size * 25400 / dpi, 3);
    else
        width = fixed(hundredths, 2);
    return QStringLiteral("Each module is %1 mm wide at %2 dpi. Phones may not read codes with "
                          "modules under 0.25 mm; use a larger module size or a lower resolution.")
        .arg(width)
        .arg(dpi);
}

} // namespace options
