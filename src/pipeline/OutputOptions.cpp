/*
 * Keeps the output choices in the application's settings as words and gives them back as typed
 * values. Reads go through storedWord, which remembers words in one process-wide snapshot for as
 * long as the settings file is unchanged; writes go through store, which empties that snapshot
 * first. The typed readers parse the word and use a default when it does not parse, while the logo
 * path comes back as stored. The encoder...Value functions instead build texts for the encoder,
 * empty for the choice that need not be named.
 */
#include "pipeline/OutputOptions.h"

#include "verify/Stress.h"

#include "settings/SettingsStore.h"

#include "encoder/failure.h"
#include "encoder/logo.h"
#include "encoder/values.h"

#include <QFile>
#include <QHash>

#include <sys/stat.h>

namespace options {

namespace {

// The run reads these choices for every item; reading the settings file each
// time would cost a fifth of an encoder call. The values read are kept as long
// as the file is the same: every write replaces the file, so a new inode,
// time or size means new values.
struct Snapshot
{
    QString path;
    struct stat file = {};
    bool exists = false;
    // Filled one key at a time as each is first asked for, not by reading all settings at once.
    QHash<QString, QString> values;
};

// One object shared by all the functions here and without a lock, so calls must not overlap
// between threads.
Snapshot& snapshot()
{
    static Snapshot kept;
    return kept;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    // An inode number is unique only within its device, so both are compared. The nanoseconds tell
    // apart two writes within the same second.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

QString storedWord(const QString& key)
{
    Snapshot& kept = snapshot();
    const QString path = settingsFilePath(kSettingsApplication);
    struct stat file = {};
    // The file is examined before a value is read from it. If it is replaced in between, the
    // snapshot holds the older stamp and the next call discards it.
    const bool exists = ::stat(QFile::encodeName(path).constData(), &file) == 0;
    // The stamps are compared only when the file exists; while it stays missing, the remembered
    // words remain in use. Any difference replaces the whole snapshot, so no word from the old
    // file survives.
    if (path != kept.path || exists != kept.exists || (exists && !sameFile(file, kept.file)))
        kept = Snapshot{path, file, exists, {}};
    const auto known = kept.values.constFind(key);
    if (known != kept.values.constEnd())
        return *known;
    return *kept.values.insert(key, readOwnSettingQuietly(key));
}

void store(const QString& key, const QString& value)
{
    // Forgets the words even if the file's stamp should come out the same after the write, so the
    // next read goes back to the settings.
    snapshot().values.clear();
    writeOwnSettingQuietly(key, value);
}

} // namespace

QString formatWord(ImageFormat format)
{
    return QLatin1String(encoder::formatInfo(format).stored);
}

QString fileExtension(ImageFormat format)
{
    return QLatin1String(encoder::formatInfo(format).extension);
}

QString encoderFormatValue(ImageFormat format)
{
    return format == ImageFormat::Jpeg ? QString()
                                       : QLatin1String(encoder::formatInfo(format).word);
}

ImageFormat storedImageFormat()
{
    // Matched against the same "stored" text that formatWord writes, not the word given to the
    // encoder; the two must stay in step for a choice to be found again. An unknown or missing
    // word gives the first format in the encoder's table.
    const QString word = storedWord(kImageFormatKey);
    for (const encoder::ImageFormatInfo& info : encoder::imageFormats()) {
        if (word == QLatin1String(info.stored))
            return info.format;
    }
    return encoder::imageFormats().front().format;
}

void storeImageFormat(ImageFormat format)
{
    store(kImageFormatKey, formatWord(format));
}

int storedResolution()
{
    bool ok = false;
    const int dpi = storedWord(kResolutionKey).toInt(&ok);
    // 0 stands for no resolution, so a missing word, "abc" and "-5" all end as none stated.
    return ok && dpi > 0 && dpi <= kMaxResolution ? dpi : 0;
}

void storeResolution(int dpi)
{
    // A value out of range is written as 0, which reads back as no resolution.
    store(kResolutionKey, QString::number(dpi > 0 && dpi <= kMaxResolution ? dpi : 0));
}

QString storedPrintWidth()
{
    const QString word = storedWord(kPrintWidthKey);
    if (word.isEmpty())
        return QString();
    // Parsed only to see whether the encoder accepts it. The text itself is returned, so the width
    // keeps the form it was typed in.
    try {
        encoder::parseCodeWidth(word.toStdString());
        return word;
    } catch (const encoder::Failure&) {
        return QString();
    }
}

void storePrintWidth(const QString& millimetres)
{
    store(kPrintWidthKey, millimetres);
}

int storedQuietZone()
{
    try {
        // The encoder's own parser decides, so a stored width it would refuse is replaced by the
        // standard one here and never reaches a run.
        return encoder::parseQuietZone(storedWord(kQuietZoneKey).toStdString());
    } catch (const encoder::Failure&) {
        return encoder::kQuietZoneModules;
    }
}

void storeQuietZone(int modules)
{
    store(kQuietZoneKey, QString::number(modules));
}

captions::Caption storedImageCaption()
{
    captions::Caption caption = captions::Caption::None;
    captions::captionFromName(storedWord(kImageCaptionKey), &caption);
    return caption;
}

void storeImageCaption(captions::Caption caption)
{
    store(kImageCaptionKey, captions::captionName(caption));
}

std::optional<int> captionPointsFrom(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The length is tested before the conversion, so the number cannot overflow: " 12 " gives 12,
    // while "012" is refused for its three characters.
    if (trimmed.isEmpty() || trimmed.size() > 2)
        return std::nullopt;
    // Refuses signs, which toInt would accept: "+9" has two characters but is no plain number.
    for (const QChar c : trimmed) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int points = trimmed.toInt();
    if (points < captions::kMinPoints || points > captions::kMaxPoints)
        return std::nullopt;
    return points;
}

int storedCaptionPoints()
{
    return captionPointsFrom(storedWord(kImageCaptionSizeKey)).value_or(kDefaultCaptionPoints);
}

void storeCaptionPoints(int points)
{
    store(kImageCaptionSizeKey, QString::number(points));
}

encoder::Colours storedColours()
{
    encoder::Colours colours;
    try {
        const QString foreground = storedWord(kForegroundKey);
        const QString background = storedWord(kBackgroundKey);
        if (!foreground.isEmpty())
            colours.foreground = encoder::parseColour("foreground", foreground.toStdString());
        // The background is parsed into the whole set rather than one field, because it also
        // covers the transparent choice.
        if (!background.isEmpty())
            encoder::parseBackground(background.toStdString(), colours);
        // Contrast depends on the pair, so the colours stand or fall together. A good foreground
        // beside an unusable background gives the default for both, and a fresh object is returned
        // because this one may be half filled.
        encoder::checkContrast(colours);
        return colours;
    } catch (const encoder::Failure&) {
        return encoder::Colours();
    }
}

void storeColours(const encoder::Colours& colours)
{
    store(kForegroundKey, QString::fromStdString(encoder::colourText(colours.foreground)));
    store(kBackgroundKey, QString::fromStdString(encoder::backgroundText(colours)));
}

QString storedLogoFile()
{
    return storedWord(kLogoKey);
}

void storeLogoFile(const QString& path)
{
    store(kLogoKey, path);
}

std::optional<int> logoPercentFrom(const QString& text)
{
    try {
        // Blanks are removed here and the range is left to the encoder's parser, whose refusal
        // becomes an empty result.
        return encoder::parseLogoPercent(text.trimmed().toStdString());
    } catch (const encoder::Failure&) {
        return std::nullopt;
    }
}

int storedLogoPercent()
{
    return logoPercentFrom(storedWord(kLogoSizeKey)).value_or(encoder::kDefaultLogoPercent);
}

void storeLogoPercent(int percent)
{
    store(kLogoSizeKey, QString::number(percent));
}

QString encoderForegroundValue(const encoder::Colours& colours)
{
    return colours.foreground == encoder::kBlack
               ? QString()
               : QString::fromStdString(encoder::colourText(colours.foreground));
}

QString encoderBackgroundValue(const encoder::Colours& colours)
{
    // White alone is not enough for the empty text: a transparent background must still be named
    // even when its colour field is white.
    return colours.background == encoder::kWhite && !colours.transparent
               ? QString()
               : QString::fromStdString(encoder::backgroundText(colours));
}

encoder::Eci storedEci()
{
    try {
        return encoder::parseEci(storedWord(kEciKey).toStdString());
    } catch (const encoder::Failure&) {
        return encoder::Eci::None;
    }
}

void storeEci(encoder::Eci eci)
{
    store(kEciKey, QLatin1String(encoder::eciWord(eci)));
}

QString encoderEciValue(encoder::Eci eci)
{
    return eci == encoder::Eci::None ? QString() : QLatin1String(encoder::eciWord(eci));
}

bool storedReadBackCheck()
{
    // Only the exact word "0" turns the check off; a missing or unknown word leaves it on.
    return storedWord(kReadBackKey) != QLatin1String("0");
}

void storeReadBackCheck(bool on)
{
    store(kReadBackKey, on ? QStringLiteral("1") : QStringLiteral("0"));
}

int storedStressLevel()
{
    return stressLevelFrom(storedWord(kStressLevelKey)).value_or(kStressDefault);
}

void storeStressLevel(int level)
{
    // The default is written as a word, not as the number kStressDefault has, because
    // stressLevelFrom takes only that word for it.
    store(kStressLevelKey,
          level == kStressDefault ? QStringLiteral("default") : QString::number(level));
}

std::optional<int> stressLevelFrom(const QString& word)
{
    // Blanks around the word are allowed, but "default" must be in lower case. A level must be a
    // single character: "1" is taken, "+1" and "01" are not. That works only while
    // verify::kMaxStressLevel is at most 9.
    const QString trimmed = word.trimmed();
    if (trimmed == QLatin1String("default"))
        return kStressDefault;
    bool number = false;
    const int level = trimmed.toInt(&number);
    // Digits only: toInt takes a sign and surrounding blanks.
    if (!number || trimmed.size() != 1 || level < 0 || level > verify::kMaxStressLevel)
        return std::nullopt;
    return level;
}

} // namespace options
