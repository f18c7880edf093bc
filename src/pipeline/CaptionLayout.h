#pragma once

#include "encoder/caption.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// The text under a code, on a sheet's label or inside an image: which text,
// its font, and its lines when it is wider than its room. One layout for
// both, made by Qt's text layout (bidirectional text, combining marks and
// emoji included).
namespace captions {

// What the caption under each code shows.
enum class Caption { None, Text, Name };
QString captionName(Caption caption); // "none", "text", "name"
bool captionFromName(const QString& name, Caption* caption);

// What is done with a caption wider than its room.
enum class LongCaption { Elide, Wrap }; // "…" at the end, or two lines

// The caption sizes an image takes, in points.
inline constexpr int kMinPoints = 4;
inline constexpr int kMaxPoints = 72;
// The resolution a caption's points are turned into pixels at when the image
// states none: the screen's.
inline constexpr int kFallbackDpi = 96;

// The font of every caption, pixelSize device units high; drawn the same on
// every device and platform (no hinting, no subpixel colours).
QFont captionFont(int pixelSize);

// The caption's lines for a room `width` device units wide: one, elided with
// "…" when too wide, or up to two, broken at word boundaries where possible,
// the second elided. Line breaks and tabs in the text count as spaces. Empty
// when not even one character fits.
QStringList captionLines(const QString& caption, const QFont& font, double width,
                         LongCaption longCaption);

// Draws the lines centred across `left` to `left + width`, the first on the
// baseline `firstBaseline`, each next one `lineStep` lower.
void drawCaptionLines(QPainter& painter, const QStringList& lines, const QFont& font, double left,
                      double width, double firstBaseline, double lineStep);

// An image's caption band, or why the caption cannot be had.
struct CaptionBandResult
{
    encoder::CaptionBand band; // empty when there is none
    QString reason;            // why the caption does not fit
};

// The band under an image `imageWidth` pixels wide (and as tall, without the
// caption) whose code is `codeWidth` pixels wide: the caption in `points` at
// `dpi` (kFallbackDpi when 0), in up to two lines as wide as the code, centred.
// Its pixels are drawn when withCoverage is true (JPEG and PNG; SVG takes the
// lines). A caption that does not fit even shortened, or that would make the
// image taller than the encoder allows, gives the reason instead. Needs a
// QGuiApplication; safe to call from several threads at once.
CaptionBandResult captionBand(const QString& caption, int points, int dpi, int imageWidth,
                              int codeWidth, bool withCoverage);

} // namespace captions
