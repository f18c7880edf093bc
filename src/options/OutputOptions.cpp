/*
 * Turns the output choices into stored words and back, and gives each image format its file
 * extension and encoder value. Reads go through storedWord and fall back to JPEG, resolution 0 and
 * the read-back check on. Writes go through store, which logs a failed save and carries on, so
 * callers are not told of it.
 */
#include "options/OutputOptions.h"

#include "settings/SettingsStore.h"
#include "util/StatementFailure.h"

namespace options {

namespace {

// A stored value is read quietly: these keys are the program's own additions,
// and a value it cannot use simply means the default.
QString storedWord(const QString& key)
{
    try {
        return readOwnSetting(key, QString());
    } catch (const StatementFailure&) {
        return QString();
    }
}

void store(const QString& key, const QString& value)
{
    try {
        writeOwnSetting(key, value);
    } catch (const StatementFailure& failure) {
        qWarning("Could not save %s: %s", qPrintable(key), qPrintable(failure.description()));
    }
}

} // namespace

QString formatWord(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Png:
        return QStringLiteral("PNG");
    case ImageFormat::Svg:
        return QStringLiteral("SVG");
    // Leaves the switch, so the final return also covers a value outside the enumeration.
    case ImageFormat::Jpeg:
        break;
    }
    return QStringLiteral("JPEG");
}

QString fileExtension(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Png:
        return QStringLiteral(".png");
    case ImageFormat::Svg:
        return QStringLiteral(".svg");
    case ImageFormat::Jpeg:
        break;
    }
    return QStringLiteral(".jpg");
}

QString encoderFormatValue(ImageFormat format)
{
    // JPEG goes out as a null string; PNG becomes "png".
    return format == ImageFormat::Jpeg ? QString() : formatWord(format).toLower();
}

ImageFormat storedImageFormat()
{
    const QString word = storedWord(kImageFormatKey);
    // JPEG needs no test because it is the fallback. The match is case-sensitive, so a stored
    // "png" also gives JPEG.
    for (const ImageFormat format : {ImageFormat::Png, ImageFormat::Svg}) {
        if (word == formatWord(format))
            return format;
    }
    return ImageFormat::Jpeg;
}

void storeImageFormat(ImageFormat format)
{
    store(kImageFormatKey, formatWord(format));
}

int storedResolution()
{
    bool ok = false;
    const int dpi = storedWord(kResolutionKey).toInt(&ok);
    // "300" gives 300; "abc", "-5" and anything above kMaxResolution give 0.
    return ok && dpi > 0 && dpi <= kMaxResolution ? dpi : 0;
}

void storeResolution(int dpi)
{
    store(kResolutionKey, QString::number(dpi > 0 && dpi <= kMaxResolution ? dpi : 0));
}

bool storedReadBackCheck()
{
    // A missing value or a failed read counts as on; just an exact "0" turns the check off.
    return storedWord(kReadBackKey) != QLatin1String("0");
}

void storeReadBackCheck(bool on)
{
    store(kReadBackKey, on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace options
