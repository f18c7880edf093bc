#include "pipeline/CaptionLayout.h"

#include "encoder/request.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace captions {

namespace {

// A caption line's height for its font size, and the margin above and below
// an image's caption, both in parts of the font size.
constexpr double kLineSpacing = 1.25;
constexpr double kBandMargin = 0.25;
// How much wider than its room a line may measure: rounding, not overflow.
constexpr double kSlack = 0.01;

// A line that holds none of the caption's text.
bool holdsNothing(const QString& line)
{
    return line.isEmpty() || line == QStringLiteral("…");
}

// The ink of a pixel drawn on a transparent image, as on the light
// background: dark text gives its alpha, a coloured glyph (an emoji) its
// darkness.
unsigned char inkOf(QRgb premultiplied)
{
    const int alpha = qAlpha(premultiplied);
    const int light = 255 - alpha; // the background showing through
    const int gray = qGray(qRed(premultiplied) + light, qGreen(premultiplied) + light,
                           qBlue(premultiplied) + light);
    return static_cast<unsigned char>(255 - std::clamp(gray, 0, 255));
}

} // namespace

QString captionName(Caption caption)
{
    switch (caption) {
    case Caption::None:
        return QStringLiteral("none");
    case Caption::Name:
        return QStringLiteral("name");
    case Caption::Text:
        break;
    }
    return QStringLiteral("text");
}

bool captionFromName(const QString& name, Caption* caption)
{
    for (const Caption candidate : {Caption::None, Caption::Text, Caption::Name}) {
        if (name.compare(captionName(candidate), Qt::CaseInsensitive) == 0) {
            *caption = candidate;
            return true;
        }
    }
    return false;
}

QFont captionFont(int pixelSize)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Hinting and subpixel colours follow the display's settings; without
    // them the window and the command line draw the same pixels.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

QStringList captionLines(const QString& caption, const QFont& font, double width,
                         LongCaption longCaption)
{
    const QFontMetricsF metrics(font);
    // A line break inside the text is a space under a code.
    QString text = caption;
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\t\\x{2028}\\x{2029}]+"));
    text.replace(breaks, QStringLiteral(" "));
    QStringList lines;
    if (longCaption == LongCaption::Elide || metrics.horizontalAdvance(text) <= width) {
        lines.append(metrics.elidedText(text, Qt::ElideRight, width));
    } else {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        if (first.isValid())
            first.setLineWidth(width);
        layout.endLayout();
        const int split = first.isValid() ? first.textLength() : int(text.size());
        const QString rest = text.mid(split).trimmed();
        lines.append(text.left(split).trimmed());
        if (!rest.isEmpty())
            lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
        // A second line with room for nothing but "…": one shortened line
        // says more.
        if (holdsNothing(lines.last()))
            lines = QStringList{metrics.elidedText(text, Qt::ElideRight, width)};
    }
    // Too narrow for one character: the layout still puts one on a line.
    for (const QString& line : std::as_const(lines)) {
        if (holdsNothing(line) || metrics.horizontalAdvance(line) > width * (1 + kSlack))
            return {};
    }
    return lines;
}

void drawCaptionLines(QPainter& painter, const QStringList& lines, const QFont& font, double left,
                      double width, double firstBaseline, double lineStep)
{
    const QFontMetricsF metrics(font);
    painter.save();
    painter.setFont(font);
    // Each line's own direction: right-to-left text reads from the right.
    painter.setLayoutDirection(Qt::LayoutDirectionAuto);
    double baseline = firstBaseline;
    for (const QString& line : lines) {
        const double x = left + (width - metrics.horizontalAdvance(line)) / 2;
        painter.drawText(QPointF(x, baseline), line);
        baseline += lineStep;
    }
    painter.restore();
}

CaptionBandResult captionBand(const QString& caption, int points, int dpi, int imageWidth,
                              int codeWidth, bool withCoverage)
{
    CaptionBandResult result;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        result.reason = QStringLiteral("Captions need fonts, which this program has not loaded.");
        return result;
    }
    const int resolution = dpi > 0 ? dpi : kFallbackDpi;
    const int pixels = std::max(1, int(std::lround(points * double(resolution) / 72.0)));
    const QFont font = captionFont(pixels);
    const QStringList lines = captionLines(caption, font, codeWidth, LongCaption::Wrap);
    if (lines.isEmpty()) {
        result.reason = QStringLiteral("The caption does not fit under the code even shortened: "
                                       "the code is %1 pixels wide, narrower than one character "
                                       "of %2-point text. Choose a smaller caption size or a "
                                       "larger code.")
                            .arg(codeWidth)
                            .arg(points);
        return result;
    }
    const int lineStep = int(std::lround(kLineSpacing * pixels));
    const int margin = int(std::lround(kBandMargin * pixels));
    const int height = 2 * margin + int(lines.size()) * lineStep;
    if (imageWidth + height > encoder::kMaxImageWidth) {
        result.reason = QStringLiteral("The caption makes the image %1 pixels tall, more than %2. "
                                       "Choose a smaller caption size.")
                            .arg(imageWidth + height)
                            .arg(encoder::kMaxImageWidth);
        return result;
    }
    const int firstBaseline = margin + int(std::lround(QFontMetricsF(font).ascent()));

    encoder::CaptionBand& band = result.band;
    band.width = imageWidth;
    band.height = height;
    band.fontPixels = pixels;
    for (qsizetype i = 0; i < lines.size(); ++i)
        band.lines.push_back({lines[i].toStdString(), firstBaseline + int(i) * lineStep});
    if (!withCoverage)
        return result;

    // Drawn on a transparent image: the ink is then the alpha itself, free of
    // the platform's gamma for text on an opaque background.
    QImage drawn(imageWidth, height, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::black);
        drawCaptionLines(painter, lines, font, 0, imageWidth, firstBaseline, lineStep);
    }
    band.coverage.resize(std::size_t(imageWidth) * std::size_t(height));
    unsigned char* ink = band.coverage.data();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < imageWidth; ++x)
            *ink++ = inkOf(row[x]);
    }
    return result;
}

} // namespace captions
