#pragma once

#include "pipeline/CaptionLayout.h"

#include "encoder/colour.h"
#include "encoder/formats.h"

#include <QString>

#include <optional>

// Choices about the images beyond the window's four encoding options. Each is
// a key of the settings store, written when it changes and read when needed;
// a stored value that cannot be used counts as the default, without a report.
namespace options {

// The encoder's formats; encoder/formats.h has each one's names.
using ImageFormat = encoder::Format;

// Settings keys and their stored words ("JPEG", "PNG", "SVG"; dpi as digits).
inline const QString kImageFormatKey = QStringLiteral("ImageFormat");
inline const QString kResolutionKey = QStringLiteral("Resolution");
inline const QString kReadBackKey = QStringLiteral("CheckReadBack");
// The print size: the code's width in millimetres as typed ("20", "22.5"; empty:
// none), and the quiet zone in modules as digits.
inline const QString kPrintWidthKey = QStringLiteral("PrintWidthMm");
inline const QString kQuietZoneKey = QStringLiteral("QuietZone");
// The caption inside each image: "none", "text" or "name", and its size in
// whole points.
inline const QString kImageCaptionKey = QStringLiteral("ImageCaption");
inline const QString kImageCaptionSizeKey = QStringLiteral("ImageCaptionSize");
inline constexpr int kDefaultCaptionPoints = 10;
// The colours as "#rrggbb"; the background also as "transparent".
inline const QString kForegroundKey = QStringLiteral("Foreground");
inline const QString kBackgroundKey = QStringLiteral("Background");
// The logo in the centre of every code: its file's path (empty: none), and its
// size in whole percent of the symbol's width.
inline const QString kLogoKey = QStringLiteral("Logo");
inline const QString kLogoSizeKey = QStringLiteral("LogoSize");

// The character-set marker: "utf8" marks texts that are not plain ASCII as
// UTF-8 (ECI); "none", the default, marks none.
inline const QString kEciKey = QStringLiteral("Eci");
// The print-damage level every code must read at, "0" to "2"; empty (or "default"):
// level 1 for styled codes, the clean check for plain ones.
inline const QString kStressLevelKey = QStringLiteral("StressLevel");
// The stress level that leaves the choice to the kind of code.
inline constexpr int kStressDefault = -1;

// The highest resolution the encoder takes.
inline constexpr int kMaxResolution = encoder::kMaxDpi;

QString formatWord(ImageFormat format);          // "JPEG": stored, and the menu's label
QString fileExtension(ImageFormat format);       // ".jpg", ".png", ".svg"
// The encoder's format= value; empty for JPEG, which the encoder writes
// when it is not told, so the default command line stays as it was.
QString encoderFormatValue(ImageFormat format);

ImageFormat storedImageFormat();
void storeImageFormat(ImageFormat format);

// Dots per inch stated in every image; 0 when none is stated (the default).
int storedResolution();
void storeResolution(int dpi);

// The code's width in millimetres, as the encoder's codemm= takes it; empty when
// images are sized by the Module Size (the default) or the stored text is no
// usable width.
QString storedPrintWidth();
void storePrintWidth(const QString& millimetres);

// The quiet zone in modules, 0 to 16; 4 by default.
int storedQuietZone();
void storeQuietZone(int modules);

// The caption inside each image; none by default.
captions::Caption storedImageCaption();
void storeImageCaption(captions::Caption caption);

// The caption's size in points, captions::kMinPoints to kMaxPoints.
int storedCaptionPoints();
void storeCaptionPoints(int points);
// The size as typed, in whole points; nullopt when it is not one from
// kMinPoints to kMaxPoints.
std::optional<int> captionPointsFrom(const QString& text);

// The colours of every image: black on white unless other colours were stored.
// A stored pair whose contrast the encoder refuses counts as the default.
encoder::Colours storedColours();
void storeColours(const encoder::Colours& colours);
// The encoder's foreground= and background= values: empty for black and for
// white, which the encoder draws when not told, so the default command line
// stays as it was.
QString encoderForegroundValue(const encoder::Colours& colours);
QString encoderBackgroundValue(const encoder::Colours& colours);

// The character-set marker of every code: none unless UTF-8 marking was stored.
encoder::Eci storedEci();
void storeEci(encoder::Eci eci);
// The encoder's eci= value: empty for none, which the encoder takes when not
// told, so the default command line stays as it was.
QString encoderEciValue(encoder::Eci eci);
// The logo file's path as stored; empty when there is none (the default).
QString storedLogoFile();
void storeLogoFile(const QString& path);
// The logo's size in percent, encoder::kMinLogoPercent to kMaxLogoPercent;
// encoder::kDefaultLogoPercent unless another was stored.
int storedLogoPercent();
void storeLogoPercent(int percent);
// The size as typed, in whole percent; nullopt when it is not one the encoder
// takes.
std::optional<int> logoPercentFrom(const QString& text);

// Whether every image is read back before it is saved: on unless turned off
// ("0"; "1" is on).
bool storedReadBackCheck();
void storeReadBackCheck(bool on);

// The stress level every code must read at (0 to verify::kMaxStressLevel), or
// kStressDefault: level 1 for styled codes, the clean check for plain ones.
int storedStressLevel();
void storeStressLevel(int level);
// The level of a word ("0" to "2", or "default" for kStressDefault); nullopt for any other.
std::optional<int> stressLevelFrom(const QString& word);

} // namespace options
